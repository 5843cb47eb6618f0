#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "host/read_file.h"

namespace morvik {

/// What stands at a name in a directory of a source tree, looked at without following a link.
enum class ItemKind {
  File,       // a regular file
  Directory,  // a directory
  Other,      // anything else: a link, a pipe, a device, a socket; on Windows any reparse point
};

/// One name in a directory of a source tree, while its listing goes on.
struct TreeItem {
  /// As the file services took names when the tree was opened: bytes on POSIX; on Windows
  /// UTF-8 once the run has taken UTF-8 names (Host::takeUtf8Names), else the ANSI code page.
  std::string_view name;
  ItemKind kind = ItemKind::Other;
  int64_t size = 0;  // a file's size in bytes
  /// False where the host's spelling cannot give the name exactly (Windows, without UTF-8
  /// names, for a name beyond the ANSI code page): the item is then Other, never opened.
  bool spelt = true;
};

/// A directory tree that is read and never written, such as an edited extraction that goes
/// back into an executable. Below its top, nothing is reached through a link: each directory
/// is opened from its parent, and what is not a directory or a regular file is not opened.
class SourceTree {
 public:
  virtual ~SourceTree() = default;
  using Each = std::function<void(const TreeItem&)>;
  /// Hands `each` the items of the directory `path` below the top (its parts as `list` named
  /// them, outermost first; none for the top itself), without "." and "..", in no particular
  /// order, one at a time. False when it is not there, or not a directory reached without a
  /// link. Throws Failure at Site::TreeRead, with the host's error code, when it is one that
  /// cannot be read.
  virtual bool list(std::span<const std::string_view> path, const Each& each) = 0;
  /// Opens the regular file `leaf` of the directory `path` for reading; its size is taken at
  /// the open, and `changed` tells when it is written to meanwhile. Null when what stands there
  /// now is not a regular file reached without a link. Throws Failure at Site::TreeRead, with
  /// the host's error code, when it is a regular file that cannot be opened, or when the host
  /// has no descriptor left to open it or a directory on its way with; its reads fail at
  /// Site::TreeRead too.
  virtual std::unique_ptr<ReadFile> open(std::span<const std::string_view> path,
                                         std::string_view leaf) = 0;
  /// Whether the host makes no file of `name` ("\" between its parts), wherever it is asked
  /// to: so no extraction wrote one there, whatever the tree holds. Windows takes the name of
  /// a device (CON, NUL, COM1 and the like, with any extension) for the device; POSIX hosts
  /// refuse none.
  virtual bool refuses(std::string_view) const { return false; }
  /// Which file the regular file `leaf` of the directory `path` is, reached as `open` reaches
  /// it, as the host tells files apart whatever names they have: on a file system that takes
  /// two names for one, both give the same. None when no regular file stands there, or where
  /// the host cannot tell; throws nothing else. The default tells none.
  virtual std::optional<FileId> identify(std::span<const std::string_view> /*path*/,
                                         std::string_view /*leaf*/) {
    return std::nullopt;
  }
};

}  // namespace morvik
