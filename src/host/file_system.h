#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/failure.h"

namespace morvik {

// The input is opened under the host's own spelling of its path. Every other name handed to the
// file services is the program's own: relative to the current directory that the interpreter's
// "cd" lines set, with "\" between components.

/// What a read delivered: `bytes` of them, and why it stopped short when the host could not
/// read on.
struct ReadResult {
  std::size_t bytes = 0;
  std::optional<Failure> failure = {};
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
};

class SourceTree;
class ReplacementFile;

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

/// What stands at a name that `createNew` did not create, or that `standingOf` looked at.
enum class Standing {
  Created,       // createNew: nothing stood there, and the file was made
  Free,          // standingOf: nothing stands there, so a file can be made
  Found,         // the directories on a name's way are there; the name itself is not looked at
  Exists,        // something that is not a directory: a file, a link, a pipe, a device
  Directory,     // a directory
  NoDirectory,   // a directory of the name's path is missing, or is not a directory
  LinkInTheWay,  // a directory of the name's path is a link, which is never followed
};

/// A file made by `createNew`, or what stood in its way.
struct NewFile {
  std::unique_ptr<WriteFile> file;  // set exactly when `standing` is Created
  Standing standing = Standing::Created;
};

/// The `detail` of a Failure whose path names something other than a regular file where only
/// one will do: a device, a named pipe, a socket, or a directory where a file is to be written.
/// No host error code takes this value; its cause reads "not a regular file".
inline constexpr uint16_t kNotRegularFile = 0xFFFF;

/// The host's file services.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens an existing regular file for reading, by its path as the host spells it, relative
  /// to the start directory; never creates one, and never waits for a named pipe's writer.
  /// Throws Failure at Site::InputOpen, with "File not found" for a missing file, "Path/File
  /// access error" for a directory, and the same with the detail kNotRegularFile for anything
  /// else that is not a regular file (a device, a named pipe, a socket).
  virtual std::unique_ptr<ReadFile> openRead(const std::string& name) = 0;
  /// Creates a new empty file for writing, relative to the current directory. Nothing that
  /// stands at the name is opened, and no link is followed below the name's first component
  /// (the output directory, which may be a link of the user's). The file is unfinished until
  /// `moveNew` or the directory steps' copy gives it its final name, or it is removed:
  /// `removeUnfinished` removes it, and so does a run ended by SIGINT, SIGTERM or SIGHUP, but
  /// only while it is still the file this run made. Throws Failure when the host cannot create
  /// it for another reason ("Disk full" when out of room).
  virtual NewFile createNew(const std::string& name) = 0;
  /// What stands at `name`, relative to the current directory, found as `createNew` would
  /// meet it; Free when nothing does.
  virtual Standing standingOf(const std::string& name) = 0;
  /// Gives the closed unfinished file `from` the name `to` in the same directory, and returns
  /// true. Without `replace`, nothing that stands at `to` is touched: false, and `from` stays.
  /// With it, whatever stands there but a directory is replaced as the directory steps' copy
  /// replaces it. Throws Failure when the host cannot rename ("Disk full" when out of room).
  virtual bool moveNew(const std::string& from, const std::string& to, bool replace) = 0;
  /// Deletes a file. Throws Failure ("File not found" when there is none).
  virtual void removeFile(const std::string& name) = 0;
  /// The names of the directories directly inside the directory `name`, relative to the
  /// current directory, found without following a link below its first component; none when
  /// it cannot be listed. A host whose names ignore letter case anyway may answer an empty
  /// list.
  virtual std::optional<std::vector<std::string>> listDirectories(const std::string& name) = 0;
  /// Removes every unfinished file this run made; for a run that ends through a failure.
  virtual void removeUnfinished() = 0;
  /// The short name that the host keeps for the first entry of the current directory, file or
  /// directory, that a search for `pattern` finds ("*" and "?" as wildcards): empty when
  /// nothing matches, or when the entry has no short name besides its name. A POSIX host keeps
  /// no short names; there, the entry's name on disk stands in, found ignoring letter case,
  /// and names that hold "\" or ":" are never found.
  virtual std::string findShortName(const std::string& pattern) = 0;
  /// Makes `path` (the host's spelling) the current directory, making it first when it is
  /// missing; its parent must exist. What stood at `path` before, a link of the user's
  /// included, is entered as it leads; a directory made here is entered only as the directory
  /// made, never through a link that took its place meanwhile. For a run whose entries go
  /// straight into a directory of the user's. Throws Failure at Site::OutputDirectory ("Path
  /// not found", with the host's error code) when it cannot.
  virtual void enterOutputDirectory(const std::string& path) = 0;
  /// The run is over: lets go of the output directory it held, and goes back to the directory
  /// that was current before `enterOutputDirectory`, if it was called, for the next input.
  virtual void leaveOutputDirectory() = 0;
  /// Standard output as a stream of raw bytes, for entries sent there (--stdout). A write that
  /// cannot be made throws ReportLost.
  virtual std::unique_ptr<WriteFile> openStandardOutput() = 0;
  /// The tree whose top is the directory `path` (the host's spelling, relative to the start
  /// directory; the top itself may be a link of the user's, which is followed). Throws Failure
  /// at Site::TreeRead, with the host's error code, when it is not a directory that can be
  /// opened.
  virtual std::unique_ptr<SourceTree> openTree(const std::string& path) = 0;
  /// A file to be written beside `path` (the host's spelling, relative to the start directory)
  /// that takes its place whole: where nothing stands, or a regular file or a link (which is
  /// replaced, not followed). Throws Failure at Site::TempOpen, with the host's error code, when
  /// the temp file cannot be made there, or with the detail kNotRegularFile, before anything
  /// is made, when something else stands at `path`: a directory, a device, a pipe, a socket.
  virtual std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) = 0;
};

}  // namespace morvik
