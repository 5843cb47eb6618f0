#pragma once

#include <string>

#include "host/command_interpreter.h"

namespace morvik {

/// Carries out the program's line forms itself. A child process could not change the program's
/// own current directory, and a shell would let stored names change what a line does. Each
/// host supplies the four steps; names arrive as the program spells them, "\" between
/// components. Below the output directory no step follows a link.
///
/// "cd .." goes back to the directory that the matching "cd" left, so a line that did not take
/// effect can never make a later one climb above the directory the program started in.
class BuiltinInterpreter : public CommandInterpreter {
 public:
  bool runCommand(const std::string& line) final;

 protected:
  /// Makes the directory unless it exists as one.
  virtual bool makeDirectory(const std::string& name) = 0;
  /// Enters the directory, remembering the one it leaves.
  virtual bool enter(const std::string& name) = 0;
  /// Returns to the directory the innermost open "cd" left; false when there is none.
  virtual bool leave() = 0;
  /// Gives `target` exactly the bytes of `source`, which is used up: the temp file is moved
  /// over whatever stands at `target` (a file, a link, a pipe), never writing through it, so
  /// `target` holds its old bytes or all the new ones at every instant. On failure `source`
  /// stays and `target` is unchanged.
  virtual bool copy(const std::string& source, const std::string& target) = 0;
};

}  // namespace morvik
