#pragma once

#include <cstdint>
#include <string_view>

#include "archive/input_file.h"
#include "host/read_file.h"
#include "host/write_file.h"

namespace morvik {

/// Told how far the data of one file of the tree has been copied or compared, as a long one
/// goes by in pieces.
class CopyWatcher {
 public:
  virtual ~CopyWatcher() = default;
  /// The file's first `done` bytes have been written or compared.
  virtual void copied(int64_t done) = 0;
};

/// An input written anew, from front to back: runs of the input's own bytes are gathered and
/// moved in one piece, which the host may copy without the program, and the bytes of files
/// that take an entry's place go between them. A file that is not as it was when it was
/// listed ends the run ("Device I/O error" at Site::TreeChanged); so does an input that
/// changes (see InputFile). Writes throw as WriteFile's do.
class RepackWriter {
 public:
  RepackWriter(InputFile& input, WriteFile& out) : input_(input), out_(out) {}

  /// Where the next byte goes in the new file.
  int64_t offset() const { return written_ + (runEnd_ - runStart_); }
  /// The input's bytes from `from` to `to`; a run that follows the last goes with it.
  void copy(int64_t from, int64_t to);
  void append(std::string_view bytes);
  /// All of `file`'s `size` bytes, which must be as many as when it was listed.
  void appendFile(ReadFile& file, int64_t size);
  /// Whether a comparison appends the file's bytes on the way.
  enum class Copying { No, Yes };

  /// Whether `file` holds the input's `count` bytes from `offset` on. Copying, its bytes are
  /// appended on the way: where the host would bring the input's bytes into the program
  /// anyway, so they are read once, not twice.
  bool compare(ReadFile& file, int64_t offset, int64_t count, Copying copying);
  /// Whether the host takes the input's bytes from `offset` on to `at` in the new file
  /// without the program.
  bool copiesUnread(int64_t offset, int64_t at) { return input_.copiesUnread(out_, offset, at); }
  /// Moves the run gathered so far.
  void flush();
  /// `watcher`, or none, is told of the bytes gone through as appendFile and compare go: a
  /// file appended then goes in pieces of InputFile::kWatchedPiece.
  void watch(CopyWatcher* watcher) { watcher_ = watcher; }

  /// Ends the run: a file of the tree is not as it was listed.
  [[noreturn]] static void changed();

 private:
  static void unchanged(ReadFile& file);

  InputFile& input_;
  WriteFile& out_;
  CopyWatcher* watcher_ = nullptr;
  int64_t written_ = 0;
  int64_t runStart_ = 0;
  int64_t runEnd_ = 0;
};

}  // namespace morvik
