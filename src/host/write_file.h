#pragma once

#include <cstdint>
#include <span>

#include "host/read_file.h"

namespace morvik {

/// A file open for writing, positioned at its end.
class WriteFile {
 public:
  virtual ~WriteFile() = default;
  /// Appends the bytes exactly as they are. Throws Failure ("Disk full" when out of room).
  virtual void append(std::span<const char> bytes) = 0;
  /// Appends up to `count` bytes of `source`, read from `offset` on, and returns how many the
  /// source delivered: fewer at its end. Throws Failure like `append`, or when the source
  /// cannot be read. The default moves the bytes through a buffer; a host may copy them
  /// without bringing them into the program.
  virtual int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count);
  /// Whether `appendFrom` would move the bytes of `source` from `from` on to `to` in this file
  /// without bringing them into the program (the kernel's copy, which may share the source's
  /// blocks). The default: no.
  virtual bool copiesUnread(const ReadFile& /*source*/, int64_t /*from*/, int64_t /*to*/) {
    return false;
  }
  /// Appends `count` zero bytes. The default writes them; a host may leave a hole instead.
  virtual void appendZeros(int64_t count);
  /// Closes the file. Throws Failure when the last bytes cannot be written.
  virtual void close() = 0;
};

}  // namespace morvik
