#include <csignal>

#include "host/host.h"

namespace morvik {

Host realHost() {
  // A write beyond the file-size limit then fails with EFBIG ("Disk full") instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return Host{hostConsole(), hostFileSystem(), hostInterpreter()};
}

}  // namespace morvik
