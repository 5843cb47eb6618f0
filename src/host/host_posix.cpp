#include <csignal>

#include "host/host.h"

namespace morvik {

Host realHost() {
  // A write beyond the file-size limit then fails with EFBIG ("Disk full") instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return Host{hostConsole(), hostFileSystem(), hostInterpreter()};
}

std::string hostCommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace morvik
