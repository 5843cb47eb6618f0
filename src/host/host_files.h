#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/read_file.h"
#include "host/write_file.h"
#include "names/name_limits.h"

namespace morvik {

class SourceTree;
class ReplacementFile;

/// A regular file that stands at a path, looked at without following a link.
struct StandingFile {
  FileId id;
  int64_t size = 0;
};

/// The host's file services for the paths that come from the command line: the input, the
/// output directory, a repack's tree and the file it writes; and standard output. Each path is
/// the host's own spelling of it (its separators; on Windows its ANSI code page, but UTF-8 for
/// `openTree` and `createReplacement` once the run has taken UTF-8 names, see
/// Host::takeUtf8Names), absolute or relative to the start directory, the current directory of
/// the process when a run begins. A run begins and ends here too: its output directory entered
/// and left, and what it has not finished removed when it fails.
class HostFiles {
 public:
  virtual ~HostFiles() = default;
  /// Opens an existing regular file for reading, by its path; never creates one, and never
  /// waits for a named pipe's writer. Throws Failure at Site::InputOpen, with "File not found"
  /// for a missing file, "Path/File access error" with the cause Cause::IsDirectory for
  /// a directory, and with Cause::NotRegularFile for anything else that is not a regular file
  /// (a device, a named pipe, a socket).
  virtual std::unique_ptr<ReadFile> openRead(const std::string& name) = 0;
  /// The short name that the host keeps for the entry, file or directory, that a search for
  /// `pattern` ("*" and "?" as wildcards) finds first, looked for from the start directory:
  /// the input's name as plain mode reads it, which holds no "\" or ":", or its path as given
  /// in option mode. Empty when nothing matches, or when the entry has no short name besides its
  /// name. A POSIX host keeps no short names; there, the entry's name on disk stands in, found
  /// ignoring letter case, each component of a path with "/" found so in turn, and names that
  /// hold "\" or ":" are never found. Throws nothing.
  virtual std::string findShortName(const std::string& pattern) = 0;
  /// Makes the directory `path` the current directory, making it first when it is missing;
  /// its parent must exist. What stood at `path` before, a link of the user's included, is
  /// entered as it leads; a directory made here is entered only as the directory made, never
  /// through a link that took its place meanwhile. For a run whose entries go straight into a
  /// directory of the user's: the output files' names are then relative to it. Throws Failure
  /// at Site::OutputDirectory ("Path not found", with the host's error code), naming `path`,
  /// when it cannot.
  /// Returns whether it made the directory: then nothing stood in it before the run.
  virtual bool enterOutputDirectory(const std::string& path) = 0;
  /// The run is over: removes what it left unfinished, lets go of the output directory it
  /// held, and goes back to the directory that was current before `enterOutputDirectory`, if
  /// it was called, for the next input. Throws Failure at Site::OutputDirectory ("Path not
  /// found", with the host's error code) when that directory cannot be entered again.
  virtual void leaveOutputDirectory() = 0;
  /// Standard output as a stream of raw bytes, for entries sent there (--stdout). Throws
  /// nothing; a write that cannot be made throws ReportLost.
  virtual std::unique_ptr<WriteFile> openStandardOutput() = 0;
  /// The tree whose top is the directory `path` (the top itself may be a link of the user's,
  /// which is followed). Throws Failure at Site::TreeRead, with the host's error code, when it
  /// is not a directory that can be opened.
  virtual std::unique_ptr<SourceTree> openTree(const std::string& path) = 0;
  /// A file to be written beside `path` that takes its place whole: where nothing stands, or a
  /// regular file or a link (which is replaced, not followed). It is unfinished until its
  /// commit, as the output files' new files are. Throws Failure at Site::TempOpen, with the
  /// host's error code, when the temp file cannot be made there, or with the detail
  /// Cause::NotRegularFile, before anything is made, when something else stands at `path`: a
  /// directory, a device, a pipe, a socket.
  virtual std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) = 0;
  /// Looks at `path` as createReplacement does before it makes anything, and makes nothing:
  /// that the directory holding it is there and, where the host can tell without making a
  /// file, may be written in, and that nothing but a regular file or a link stands there. Returns
  /// the regular file that stands there, if any (a link is what a replacement replaces, and is not
  /// followed). Throws the Failure that createReplacement would for what it looks at; what only
  /// making the temp file can tell (a full disk, say) it cannot.
  virtual std::optional<StandingFile> checkReplacement(const std::string& path) = 0;
  /// Removes every unfinished file this run made, below the output directory
  /// (OutputFiles::createNew, the directory steps' copies) or beside a path of the user's
  /// (createReplacement): for a run that ends through a failure. Throws nothing.
  virtual void removeUnfinished() = 0;
  /// How long a name may be on the file system that holds the directory `path`, as that file
  /// system counts: FAT, exFAT and NTFS count 255 UTF-16 units however many bytes they take
  /// in UTF-8. None where the host cannot tell: its traits' limits hold then. Throws nothing.
  virtual std::optional<NameLimits> nameLimitsAt(const std::string& /*path*/) {
    return std::nullopt;
  }
};

}  // namespace morvik
