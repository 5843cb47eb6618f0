/*
 * Puts the length check in front of the interpreter, so a line that is too long throws before it
 * has any effect.
 */
#include "output/output_tree.h"

#include "host/failure.h"

namespace morvik {

void checkLineLength(const OutputTree& out, const CommandLine& line) {
  if (out.dosLimits && line.length() > kLongestCommandLine) {
    throw Failure(ErrorNumber::IllegalFunctionCall, Site::CommandLine);
  }
}

bool runLine(OutputTree& out, const CommandLine& line) {
  checkLineLength(out, line);
  return out.interpreter.run(line);
}

}  // namespace morvik
