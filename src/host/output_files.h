#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/standing.h"
#include "host/write_file.h"

namespace morvik {

/// A file made by `OutputFiles::createNew`, or what stood in its way.
struct NewFile {
  std::unique_ptr<WriteFile> file;  // set exactly when `standing` is Created
  Standing standing = Standing::Created;
};

/// The host's file services for the files that a run makes below the output directory: its
/// temp files and their moves into place. Each name is the program's own, "\" between its
/// components, relative to the current directory that the interpreter's "cd" lines set (the
/// start directory, with the output directory as a name's first component, until the lines
/// enter it; the output directory itself where HostFiles::enterOutputDirectory entered it),
/// spelt as the host takes stored names (see Host::takeUtf8Names). No link is followed below
/// a name's first component: the output directory may be a link of the user's, and nothing
/// below it is.
class OutputFiles {
 public:
  virtual ~OutputFiles() = default;
  /// Creates a new empty file for writing. Nothing that stands at the name is opened. The file
  /// is unfinished until `moveNew` or the directory steps' copy gives it its final name, or it
  /// is removed: HostFiles::removeUnfinished removes it, and so does a run ended by SIGINT,
  /// SIGTERM or SIGHUP, but only while it is still the file this run made. What stands in the
  /// way is told, not thrown; throws Failure at Site::TempOpen when the host cannot create it
  /// for another reason ("Disk full" when out of room).
  virtual NewFile createNew(const std::string& name) = 0;
  /// What stands at `name`, found as `createNew` would meet it; Free when nothing does. Throws
  /// nothing.
  virtual Standing standingOf(const std::string& name) = 0;
  /// Gives the closed unfinished file `from` the name `to` in the same directory, and returns
  /// true. Without `replace`, nothing that stands at `to` is touched: false, and `from` stays.
  /// With it, whatever stands there but a directory is replaced as the directory steps' copy
  /// replaces it. Throws Failure at Site::TempMove when the host cannot rename ("Disk full"
  /// when out of room).
  virtual bool moveNew(const std::string& from, const std::string& to, bool replace) = 0;
  /// Deletes a file. Throws Failure at Site::TempDelete ("File not found" when there is none).
  virtual void removeFile(const std::string& name) = 0;
  /// The names of the directories directly inside the directory `name`; none when it cannot be
  /// listed. A host whose names ignore letter case anyway may answer an empty list. Throws
  /// nothing.
  virtual std::optional<std::vector<std::string>> listDirectories(const std::string& name) = 0;
};

}  // namespace morvik
