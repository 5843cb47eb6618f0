#pragma once

// What the directory steps and the file services share on Windows: how deep below the
// start directory the current directory is, and the files this run has not finished. The
// process's own current directory follows the "cd" lines.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace morvik::win32 {

/// From now on output-side names are UTF-8 text, decoded from a code page the user chose,
/// rather than bytes in the system's ANSI code page.
void takeUtf8Names();
/// Whether `takeUtf8Names` was called.
bool utf8Names();
/// An output-side name for the wide ("W") functions, which every output-side call uses: from
/// UTF-8 once `takeUtf8Names` was called, else from the ANSI code page, as the "A" functions
/// would read it.
std::wstring wideName(std::string_view name);

class WorkingTree {
 public:
  static WorkingTree& instance();

  /// Starts afresh from the process's current directory: for a new run.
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

  void addUnfinished(const std::string& name);
  void dropUnfinished(const std::string& name);
  /// The same for a file known by its full path, as the wide functions take it.
  void addUnfinishedPath(std::wstring path);
  void dropUnfinishedPath(const std::wstring& path);
  /// Removes every unfinished file.
  void removeUnfinished();
  /// For the console's control handler, on its own thread: erases the status line, removes
  /// every unfinished file, and any the run makes while Windows ends it.
  void endRun();
  /// While a status line stands on standard error, the bytes that erase it, which `endRun`
  /// writes first; empty once no line stands there. For the console that draws the line.
  void eraseOnEnd(std::string bytes);

 private:
  std::vector<std::wstring> left_;  // the directories each "cd" left, in full, innermost last
  std::vector<void*> held_;         // the handle of the output directory, once held
  std::mutex lock_;
  std::vector<std::wstring> unfinished_;  // full paths
  bool ending_ = false;  // the console's control handler has cleaned up: the run is ending
  std::string erase_;    // what erases the status line shown, or empty
};

}  // namespace morvik::win32
