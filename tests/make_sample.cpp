// Writes the bundled sample executable: make_sample PATH
#include <fstream>
#include <iostream>

#include "fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample PATH\n";
    return 2;
  }
  std::ofstream(argv[1], std::ios::binary) << morvik::fixture::sampleGame().bytes();
  return 0;
}
