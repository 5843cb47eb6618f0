/*
 * Parses a line and hands it to the one step for its kind, which a derived class supplies and
 * whose result is returned.
 */
#include "host/builtin_interpreter.h"

#include "host/command_line.h"
#include "host/failure.h"

namespace morvik {

bool BuiltinInterpreter::runCommand(const std::string& line) {
  std::optional<CommandLine> command = parseCommandLine(line);
  // Thrown before any step runs, so an unparsable line changes nothing.
  if (!command) throw Failure(ErrorNumber::IllegalFunctionCall, Site::Interpreter);
  const std::string& name = command->name;
  switch (command->kind) {
    case CommandLine::Kind::MakeDirectory: return makeDirectory(name);
    case CommandLine::Kind::ChangeDirectory: return enter(name);
    case CommandLine::Kind::Parent: return leave();
    case CommandLine::Kind::Copy: return copy(command->source, name);
  }
  return false;
}

}  // namespace morvik
