#include "output/output_tree.h"

#include "host/failure.h"

namespace morvik {

void checkLineLength(const OutputTree& out, const std::string& line) {
  if (!out.dosLimits) return;
  const std::size_t length = out.codec != nullptr ? out.codec->storedLength(line) : line.size();
  if (length > kLongestCommandLine) {
    throw Failure(ErrorNumber::IllegalFunctionCall, Site::CommandLine);
  }
}

bool runLine(OutputTree& out, const std::string& line) {
  checkLineLength(out, line);
  return out.interpreter.runCommand(line);
}

}  // namespace morvik
