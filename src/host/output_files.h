#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/read_file.h"
#include "host/standing.h"
#include "host/write_file.h"

namespace morvik {

/// A file made by `OutputFiles::createNew`, or what stood in its way.
struct NewFile {
  std::unique_ptr<WriteFile> file;  // set exactly when `standing` is Created
  Standing standing = Standing::Created;
};

/// Whether a name that a new file is given is its final one, or a temp name that it stays
/// unfinished under (see OutputFiles::createNew).
enum class LinkedAs { Final, Temp };

/// Whether a new file given its final name replaces what stands there.
enum class Replace { No, Yes };

/// A file made by `OutputFiles::createUnnamed`, open for writing. It has no name until `link`
/// gives it one, so nothing sees it before it is complete, and nothing is left of it when the
/// run ends first, however it ends (SIGKILL and a loss of power included): it needs no temp
/// name, no identity check and no cleanup.
class UnnamedFile : public WriteFile {
 public:
  /// Gives the file, with the bytes written so far, the name `name` in the directory it was
  /// made in (a name as OutputFiles takes it), and returns Created; the file stays open. What
  /// stands at the name is never touched: Exists for anything there, a directory included;
  /// Refused for a name the file system will not take; NoDirectory for a directory gone
  /// meanwhile. As
  /// LinkedAs::Temp, the name is a temp name: the file is unfinished under it (see createNew)
  /// until `moveNew` moves it or `removeFile` removes it. Throws Failure at Site::TempMove when
  /// the host cannot link it for another reason ("Disk full" when the directory has no room
  /// for the name).
  virtual Standing link(const std::string& name, LinkedAs as) = 0;
};

/// A file made by `OutputFiles::createUnnamed`, or why there is none.
struct UnnamedNew {
  std::unique_ptr<UnnamedFile> file;  // set exactly when `standing` is Created
  Standing standing = Standing::Created;
};

/// What `OutputFiles::openExisting` found at a name.
struct ExistingFile {
  /// Exists for anything but a directory, with `file` set exactly when it is a regular file
  /// that could be opened; else as `OutputFiles::standingOf` tells.
  Standing standing = Standing::Free;
  std::unique_ptr<ReadFile> file = nullptr;
  bool regular = false;  // a regular file, opened or not (one that may not be read)
};

/// What `OutputFiles::listDirectory` found directly inside a directory.
struct Listing {
  /// The names of the directories; none when the directory cannot be listed. A host whose
  /// names ignore letter case anyway may answer none.
  std::optional<std::vector<std::string>> directories;
  /// The names of the regular files there whose names are of this program's temp files beside
  /// a final name (see isTempNameBeside): what a run that did not finish left there.
  std::vector<std::string> leftovers;
};

/// The host's file services for the files that a run makes below the output directory: its
/// temp files and their moves into place. Each name is the program's own, "\" between its
/// components, relative to the current directory that the interpreter's "cd" lines set (the
/// start directory, with the output directory as a name's first component, until the lines
/// enter it; the output directory itself where HostFiles::enterOutputDirectory entered it),
/// spelt as the host takes stored names (see Host::takeUtf8Names). No link is followed below
/// a name's first component: the output directory may be a link of the user's, and nothing
/// below it is. A host with no descriptor left to reach a name's directory with throws Failure
/// ("Too many files") from any call: that is never what stands at the name.
class OutputFiles {
 public:
  virtual ~OutputFiles() = default;
  /// Creates a new empty file for writing. Nothing that stands at the name is opened. The file
  /// is unfinished until `moveNew` or the directory steps' copy gives it its final name, or it
  /// is removed: HostFiles::removeUnfinished removes it, and so does a run ended by SIGINT,
  /// SIGTERM or SIGHUP, but only while it is still the file this run made. What stands in the
  /// way is told, not thrown, and so is a name the file system will not take (Refused); throws
  /// Failure at Site::TempOpen when the host cannot create it for another reason ("Disk full"
  /// when out of room, the host's cause when the directory may not be written).
  virtual NewFile createNew(const std::string& name) = 0;
  /// Creates a new empty file without a name (see UnnamedFile) in the directory that holds
  /// `name`, whose last component is not looked at. Where the host or the file system makes no
  /// such files, none, with Found; with what stands in the way of the directory (NoDirectory,
  /// LinkInTheWay) where it is not there. Throws Failure at Site::TempOpen as `createNew`
  /// does. The default makes none: a host without them, or a wrapper that passes on only the
  /// named files, has the callers take `createNew`.
  virtual UnnamedNew createUnnamed(const std::string& /*name*/) {
    return {nullptr, Standing::Found};
  }
  /// What stands at `name`, found as `createNew` would meet it; Free when nothing does. Throws
  /// nothing else.
  virtual Standing standingOf(const std::string& name) = 0;
  /// Opens what stands at `name` for reading, without following a link, waiting on a pipe
  /// or taking a terminal: a regular file gives its ReadFile; anything else is told, not
  /// opened for good. Throws nothing else.
  virtual ExistingFile openExisting(const std::string& name) = 0;
  /// Gives the closed unfinished file `from` the name `to` in the same directory, and returns
  /// Created. With Replace::No, nothing that stands at `to` is touched: Exists, and `from`
  /// stays. With Replace::Yes, whatever stands there but a directory is replaced as the
  /// directory steps' copy replaces it. Exists as well, `from` staying, where no file can take
  /// the name (a directory, or a device's name on Windows); Refused, `from` staying, where the
  /// file system will not take the name. Throws Failure at Site::TempMove when the host cannot
  /// rename
  /// ("Disk full" when out of room).
  virtual Standing moveNew(const std::string& from, const std::string& to, Replace replace) = 0;
  /// Deletes a file. Throws Failure at Site::TempDelete ("File not found" when there is none).
  virtual void removeFile(const std::string& name) = 0;
  /// What stands directly inside the directory `name` (see Listing). Throws nothing else.
  virtual Listing listDirectory(const std::string& name) = 0;
  /// Which file the regular file at `name` is, as the host tells files apart whatever names
  /// they have: on a file system that takes two names for one, both give the same. None for
  /// anything else, or where the host cannot tell; throws nothing else. The default tells none.
  virtual std::optional<FileId> identityOf(const std::string& /*name*/) { return std::nullopt; }
};

}  // namespace morvik
