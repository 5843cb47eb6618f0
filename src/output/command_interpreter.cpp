/*
 * Hands each kind of command line to its directory step and returns that step's result.
 */
#include "output/command_interpreter.h"

namespace morvik {

bool BuiltinInterpreter::run(const CommandLine& line) {
  switch (line.kind) {
    case CommandLine::Kind::MakeDirectory: return steps_.makeDirectory(line.name);
    // These two kinds differ in how their text is spelled, not in the step taken.
    case CommandLine::Kind::ChangeDirectory:
    case CommandLine::Kind::EnterOutput: return steps_.enter(line.name);
    case CommandLine::Kind::Parent: return steps_.leave();
    case CommandLine::Kind::Copy: return steps_.copy(line.source, line.name);
  }
  return false;
}

}  // namespace morvik
