// What a POSIX host, native or in Emscripten's file system, is invoked with, and its words for
// an error code.

#include <cstring>
#include <string>

#include "host/host.h"

namespace morvik {

Invocation hostInvocation(int argc, char** argv) {
  Invocation invocation;
  invocation.arguments.emplace();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) invocation.tail += ' ';
    invocation.tail += argv[i];
    invocation.arguments->emplace_back(argv[i]);
  }
  return invocation;
}

std::string hostErrorText(unsigned code) { return std::strerror(static_cast<int>(code)); }

}  // namespace morvik
