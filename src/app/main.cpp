#include <string>

#include "app/driver.h"

// The command tail is the arguments joined by single blanks: the program reads one text, as it
// would from a DOS command line.
int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return morvik::runMorvik(tail, morvik::realHost());
}
