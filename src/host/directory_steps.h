#pragma once

#include <string>

namespace morvik {

/// The four steps that the program's command lines come down to, carried out by the host
/// itself: a child process could not change the program's own current directory, and a shell
/// would let stored names change what a line does. Names arrive as the program spells them,
/// "\" between components. Below the output directory no step follows a link.
///
/// `leave` goes back to the directory that the matching `enter` left, so a step that did not
/// take effect can never make a later one climb above the directory the program started in.
/// `makeDirectory` and `copy` may throw Failure ("Disk full") when the file system has no room for
/// what they make, and every step ("Too many files") when the host has no descriptor left to
/// reach a directory or a file with; every other failure is told by their answer.
class DirectorySteps {
 public:
  virtual ~DirectorySteps() = default;
  /// Makes the directory unless it exists as one; whether it stands as one now.
  virtual bool makeDirectory(const std::string& name) = 0;
  /// Enters the directory, remembering the one it leaves.
  virtual bool enter(const std::string& name) = 0;
  /// Returns to the directory the innermost open `enter` left; false when there is none.
  virtual bool leave() = 0;
  /// Gives `target` exactly the bytes of `source`, which is used up: the temp file is moved
  /// over whatever stands at `target` (a file, a link, a pipe), never writing through it, so
  /// `target` holds its old bytes or all the new ones at every instant. On failure `source`
  /// stays and `target` is unchanged.
  virtual bool copy(const std::string& source, const std::string& target) = 0;
};

}  // namespace morvik
