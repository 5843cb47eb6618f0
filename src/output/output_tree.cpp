#include "output/output_tree.h"

#include "host/failure.h"

namespace morvik {

void checkLineLength(const std::string& line) {
  if (line.size() > kLongestCommandLine) {
    throw Failure(ErrorNumber::IllegalFunctionCall, Site::CommandLine);
  }
}

bool runLine(OutputTree& out, const std::string& line) {
  checkLineLength(line);
  return out.interpreter.runCommand(line);
}

}  // namespace morvik
