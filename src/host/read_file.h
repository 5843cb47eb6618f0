#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/failure.h"

namespace morvik {

/// What a read delivered: `bytes` of them, and why it stopped short when the host could not
/// read on.
struct ReadResult {
  std::size_t bytes = 0;
  std::optional<Failure> failure = {};
};

/// Which file a handle is open on, as the host tells files apart whatever names they have: its
/// device (on Windows its volume) and its number there.
struct FileId {
  uint64_t device = 0;
  uint64_t number = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
  /// Its 16 bytes, as a key of a table of names.
  std::string key() const {
    std::string bytes(16, '\0');
    for (std::size_t i = 0; i < 8; ++i) {
      bytes[i] = static_cast<char>(device >> (8 * i));
      bytes[8 + i] = static_cast<char>(number >> (8 * i));
    }
    return bytes;
  }
};

/// A file open for reading raw bytes.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  /// The file's size in bytes, taken when it was opened.
  virtual int64_t size() const = 0;
  /// Reads up to `dest.size()` bytes at `offset` and tells how many the file delivered: fewer,
  /// or none, at the end of the file, or where the host could not read on.
  virtual ReadResult readAt(int64_t offset, std::span<char> dest) = 0;
  /// Whether the file's length, the time its bytes were last written, or the time it last
  /// changed in any way (which no one can set back, so that a rewrite that puts the first time
  /// back still shows) differ from when it was opened.
  virtual bool changed() = 0;
  /// The file's permission bits (POSIX mode bits), where the host keeps them.
  virtual std::optional<uint32_t> permissions() const { return std::nullopt; }
  /// Which file it is, where the host tells.
  virtual std::optional<FileId> id() const { return std::nullopt; }
};

}  // namespace morvik
