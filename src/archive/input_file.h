#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/read_file.h"
#include "host/write_file.h"

namespace morvik {

/// Told how far the input has been gone through, within an entry's data too.
class ReadWatcher {
 public:
  virtual ~ReadWatcher() = default;
  /// The bytes up to `offset` have been read or handed on.
  virtual void reached(int64_t offset) = 0;
};

/// The open input, read as raw bytes from a current offset. No read fails at the end of the
/// file as it was when opened: lengths read as zero or partial values, blocks are filled up
/// with zero bytes, texts come back short. The offset never moves past the end through a
/// read; only `seekTo` can place it there. A file that changes while it is read is a
/// failure ("Device I/O error" at Site::InputChanged): a read that delivers fewer bytes than
/// its length at the open promised, or a change that `checkUnchanged` finds. Every read of
/// the file is checked so, at once: a byte handed on was read while the file was as opened,
/// however long the read-ahead window keeps it before it is used, and a run of small entries
/// costs one check for the many that one read brings in.
class InputFile {
 public:
  /// The largest offset `seekTo` accepts.
  static constexpr int64_t kLastOffset = 0x7FFFFFFE;
  /// While watched, a long run of data that the host copies goes in pieces of this size, so
  /// that the watcher hears of it a few times a second even through a slow pipe.
  static constexpr int64_t kWatchedPiece = int64_t{8} << 20;

  explicit InputFile(std::unique_ptr<ReadFile> file);

  /// The file's length in bytes; it may exceed what the format's 32-bit offsets can address.
  int64_t fileLength() const { return length_; }
  int64_t currentOffset() const { return offset_; }

  /// Moves the offset; a target outside 0 to kLastOffset is the failure "Bad record number".
  void seekTo(int64_t target);
  /// Reads a 4-byte little-endian signed integer; missing bytes count as 0x00.
  int32_t readInt32();
  /// Moves the next `count` bytes to the end of `sink`, zero bytes for the part past the end of
  /// the file, without holding them all at once.
  void copyBlockTo(WriteFile& sink, int64_t count);
  /// Reads the next `count` bytes and keeps none of them, as a check that they can be read:
  /// the offset of the first byte that the host could not read, or none. Bytes past the end
  /// of the file are not there to read.
  std::optional<int64_t> readOver(int64_t count);
  /// Reads `dest.size()` bytes at `offset`, which must lie within the file; the offset stays
  /// where it is.
  void readAt(int64_t offset, std::span<char> dest);
  /// Whether `sink` would take the bytes from `offset` on at `at` without the program's
  /// reading them.
  bool copiesUnread(WriteFile& sink, int64_t offset, int64_t at) const {
    return sink.copiesUnread(*file_, offset, at);
  }
  /// The file's permission bits, where the host keeps them.
  std::optional<uint32_t> permissions() const { return file_->permissions(); }
  /// Ends the run when the file's length or the time of its last change differ from when it
  /// was opened.
  void checkUnchanged();
  /// Moves the offset past the next `count` bytes, as reading them would: not past the end.
  void skip(int64_t count);
  /// Returns up to `count` bytes, fewer at the end of the file. A negative count is the
  /// failure "Illegal function call".
  std::string readText(int16_t count);
  /// `watcher`, or none, is told of the offset as copyBlockTo and readOver go.
  void watch(ReadWatcher* watcher) { watcher_ = watcher; }

 private:
  std::size_t deliver(std::span<char> dest);
  /// Reads from the file, then ends the run when it has changed since it was opened.
  ReadResult readChecked(int64_t offset, std::span<char> dest);
  /// Reads the window anew at the offset: more while reads follow each other, little after a
  /// jump. False at the end of the file.
  bool refillWindow();
  /// The bytes the read-ahead window holds from the offset on: empty when it is elsewhere.
  std::span<const char> windowAhead() const;

  static constexpr std::size_t kDirectRead = 4096;
  static constexpr std::size_t kFirstReach = 512;  // a record header and its name, mostly

  std::unique_ptr<ReadFile> file_;
  ReadWatcher* watcher_ = nullptr;
  int64_t length_;
  int64_t offset_ = 0;
  // Read-ahead window, so the many small reads of names and lengths cost no host call each.
  // It reads more while the reads follow each other and little after a jump, so stepping
  // over large entries does not read ahead into their data.
  std::array<char, 65536> window_;
  int64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
  std::size_t reach_ = kFirstReach;
};

}  // namespace morvik
