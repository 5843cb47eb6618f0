// Writes the bundled sample executable, or a game of one short text file for each NAME, whose
// \xNN stand for the byte NN (a name in any code page through a command line of ASCII):
// make_sample PATH [NAME...]
#include <fstream>
#include <iostream>
#include <string>

#include "fixture.h"

namespace {

std::string storedName(const std::string& spelt) {
  std::string name;
  for (std::size_t at = 0; at < spelt.size(); ++at) {
    if (spelt.compare(at, 2, "\\x") == 0 && at + 4 <= spelt.size()) {
      name += static_cast<char>(std::stoi(spelt.substr(at + 2, 2), nullptr, 16));
      at += 3;
    } else {
      name += spelt[at];
    }
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_sample PATH [NAME...]\n";
    return 2;
  }
  morvik::fixture::Executable game = morvik::fixture::sampleGame();
  if (argc > 2) game.entries.clear();
  for (int i = 2; i < argc; ++i) {
    game.entries.push_back(morvik::fixture::entry(storedName(argv[i]), "text\r\n"));
  }
  std::ofstream(argv[1], std::ios::binary) << game.bytes();
  return 0;
}
