#pragma once

#include <cstdint>
#include <optional>

#include "host/host_files.h"
#include "host/write_file.h"

namespace morvik {

/// A file that is written beside its final path and then takes that path whole, so that no
/// partial file ever stands there: a new executable written over an old one, perhaps the input
/// itself. Its temp file stands in the final path's directory under a name of its own, made
/// where nothing stood, and only its owner may read it (POSIX mode 0600) until it is complete;
/// it is unfinished (see OutputFiles::createNew) until `commit`, so a failure or a signal that
/// ends the run removes it, and so does destroying a replacement that was not committed. It
/// must not outlive the host whose file services made it.
class ReplacementFile : public WriteFile {
 public:
  /// Writes the last bytes and flushes them to the disk, gives the file the permission bits
  /// `permissions` but for set-user-ID, set-group-ID and sticky, as a copy gets them (POSIX
  /// mode bits; none gives a new file's, 0666 less the umask; Windows has none), and renames
  /// it over the final path in one step, replacing the regular file or the link that stands
  /// there, if any. Throws Failure at Site::TempMove (TempClose for the flush) when any of it
  /// fails, with Cause::NotRegularFile when something else has come to stand at the
  /// final path meanwhile; the temp file is then gone and the final path untouched.
  virtual void commit(std::optional<uint32_t> permissions) = 0;
  /// `close` is not for a replacement: `commit` ends it.
  void close() override {}
};

}  // namespace morvik
