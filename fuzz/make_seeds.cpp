// Writes the seed corpus of walk_fuzz: small archives that reach each part of the walk.
//   make_seeds DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fixture.h"

using namespace morvik::fixture;

// Each seed pairs a file name with an executable that is still open to edits; the bytes are built
// only in the loop at the end.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds DIR\n";
    return 2;
  }
  std::vector<std::pair<std::string, Executable>> seeds;
  seeds.emplace_back("sample", sampleGame());

  Executable lying;
  // The length is overwritten after the record is built, so it claims 2147483647 bytes while only
  // the 3 of "abc" are there.
  Record past = entry("past.bin", "abc");
  past.dataLength = 0x7FFFFFFF;
  Record negative = entry("negative.bin", "");
  negative.dataLength = -5;
  Record noName = entry("", "x");
  noName.nameLength = -1;
  lying.entries = {entry("first.txt", "1"), negative, past, noName};
  seeds.emplace_back("lying-lengths", lying);

  Executable names;
  // Both pairs, tmp.tmp and media, use one name first for a file and then for the directory of a
  // later entry.
  names.entries = {entry("..\\up.txt", "u"),
                   entry("tmp.tmp", "t"),
                   entry("tmp.tmp\\in.txt", "i"),
                   entry(std::string(103, 'n'), "n"),
                   entry(std::string(49, 'd') + "\\x", "x"),
                   entry("a\\b\\c\\d.txt", "d"),
                   entry("media", "file"),
                   entry("media\\x.bmp", "m")};
  seeds.emplace_back("names", names);

  Executable trailer;
  trailer.entries = {entry("a.txt", "aaaa"), entry("b.txt", "bbbb")};
  // Set once the entries are in place, this points 40 bytes behind the data start.
  trailer.trailer = trailer.dataStart() + 40;
  seeds.emplace_back("trailer-inside", trailer);

  Executable cut = sampleGame();
  // The full size is taken before cutTo is set, so exactly the last 20 bytes go.
  cut.cutTo = cut.bytes().size() - 20;
  seeds.emplace_back("cut", cut);

  std::filesystem::create_directories(argv[1]);
  for (const auto& [name, exe] : seeds) {
    std::ofstream(std::filesystem::path(argv[1]) / (name + ".exe"), std::ios::binary)
        << exe.bytes();
  }
  return 0;
}
