#pragma once

// What the console's control handler takes with it when the console ends a run: the files the
// run has made and not finished, and the status line it shows on standard error.

#include <mutex>
#include <string>
#include <vector>

namespace morvik::win32 {

/// The files of a run that are made and not finished, by their full paths as the wide
/// functions take them, and the bytes that erase the status line shown. Guarded by a lock,
/// since the console's control handler runs on a thread of its own. Owns nothing on the disk
/// but the removal of what it records; throws nothing.
class UnfinishedFiles {
 public:
  UnfinishedFiles() = default;
  UnfinishedFiles(const UnfinishedFiles&) = delete;
  UnfinishedFiles& operator=(const UnfinishedFiles&) = delete;

  /// Records a file this run made and has not finished. One made after `endRun`, while
  /// Windows ends the process, is removed at once.
  void add(std::wstring path);
  /// The file is finished, moved or removed.
  void drop(const std::wstring& path);
  /// Removes every recorded file, and forgets them all.
  void removeAll();
  /// For a new run: removes every recorded file, and records files again after `endRun`.
  void reset();
  /// For the console's control handler, on its own thread: erases the status line, removes
  /// every unfinished file, and any the run makes while Windows ends it.
  void endRun();
  /// While a status line stands on standard error, the bytes that erase it, which `endRun`
  /// writes first; empty once no line stands there. For the console that draws the line.
  void eraseOnEnd(std::string bytes);

 private:
  std::mutex lock_;
  std::vector<std::wstring> paths_;
  bool ending_ = false;  // the console's control handler has cleaned up: the run is ending
  std::string erase_;    // what erases the status line shown, or empty
};

}  // namespace morvik::win32
