#pragma once

// Byte moving on POSIX file descriptors, shared by the file services and the interpreter.

#include <cstdint>
#include <span>

namespace morvik::posix {

/// Writes all of `bytes` to `fd`; false, with errno set, when the host cannot.
bool writeAll(int fd, std::span<const char> bytes);

/// Copies up to `count` bytes of `in`, read from `offset` on, to the current position of
/// `out`, and returns how many `in` delivered: fewer at its end. -1, with errno set, when the
/// host cannot read or write. The kernel moves the bytes where it can.
int64_t copyRange(int in, int64_t offset, int out, int64_t count);

}  // namespace morvik::posix
