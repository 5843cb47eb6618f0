#pragma once

// The current directory that the directory steps and the file services of one Windows host
// share: how deep below the start directory it is, and the output directory, held open. The
// process's own current directory follows the "cd" lines.

#include <string>
#include <vector>

#include "host/standing.h"
#include "host/win32/names_code_page.h"

namespace morvik::win32 {

/// The directories that each "cd" left, and the handle of the output directory once the run
/// has made or found it. Owns that handle and closes it when it goes; spells names through
/// `names`, which must outlive it. Throws nothing: what cannot be entered is told by the
/// answers.
class WorkingTree {
 public:
  explicit WorkingTree(const NamesCodePage& names) : names_(names) {}
  ~WorkingTree();
  WorkingTree(const WorkingTree&) = delete;
  WorkingTree& operator=(const WorkingTree&) = delete;

  /// Starts afresh from the process's current directory: for a new run. The output directory
  /// is let go of.
  void reset();
  /// How the directories of `name` ("\" between components, relative to the current
  /// directory) stand: Found when each is a directory. Below the output directory, a
  /// reparse point (a link or a junction) where a directory should be is never entered.
  Standing directoriesOf(const std::string& name) const;
  /// Whether the component at the current directory's level is below the output directory.
  bool belowOutput() const { return !left_.empty(); }

  bool enter(const std::string& name);
  bool leave();
  /// The output directory `name` has been made or found: it is held open until the run ends,
  /// without sharing the right to delete, so that nobody can rename it or put something else
  /// in its place meanwhile.
  void holdTop(const std::string& name);

 private:
  const NamesCodePage& names_;
  std::vector<std::wstring> left_;  // the directories each "cd" left, in full, innermost last
  std::vector<void*> held_;         // the handle of the output directory, once held
};

}  // namespace morvik::win32
