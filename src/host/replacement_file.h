#pragma once

#include <cstdint>
#include <optional>

#include "host/file_system.h"

namespace morvik {

/// A file that is written beside its final path and then takes that path whole, so that no
/// partial file ever stands there: a new executable written over an old one, perhaps the input
/// itself. Its temp file stands in the final path's directory under a name of its own, made
/// where nothing stood; it is unfinished (see FileSystem::createNew) until `commit`, so a
/// failure or a signal that ends the run removes it, and so does destroying a replacement that
/// was not committed.
class ReplacementFile : public WriteFile {
 public:
  /// Writes the last bytes and flushes them to the disk, gives the file the permission bits
  /// `permissions` (POSIX mode bits; none leaves the host's default; Windows has none), and
  /// renames it over the final path in one step, replacing the file that stands there, if
  /// any. Throws Failure at Site::TempMove (TempClose for the flush) when any of it fails;
  /// the temp file is then gone and the final path untouched.
  virtual void commit(std::optional<uint32_t> permissions) = 0;
  /// `close` is not for a replacement: `commit` ends it.
  void close() override {}
};

}  // namespace morvik
