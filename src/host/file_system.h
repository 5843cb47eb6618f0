#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace morvik {

// Names handed to the file services are the program's own: relative to the current directory,
// with "\" between components. The host maps "\" onto its own separator.

/// A file open for reading raw bytes.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  /// The file's size in bytes, taken when it was opened.
  virtual int64_t size() const = 0;
  /// Reads up to `dest.size()` bytes at `offset` and returns how many the file delivered: fewer,
  /// or none, at the end of the file. Throws Failure when the host cannot read.
  virtual std::size_t readAt(int64_t offset, std::span<char> dest) = 0;
};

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
  /// Appends `count` zero bytes. The default writes them; a host may leave a hole instead.
  virtual void appendZeros(int64_t count);
  /// Closes the file. Throws Failure when the last bytes cannot be written.
  virtual void close() = 0;
};

/// The host's file services.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens an existing regular file for reading; never creates one. Throws Failure, with
  /// "File not found" for a missing file and "Path/File access error" for a directory.
  virtual std::unique_ptr<ReadFile> openRead(const std::string& name) = 0;
  /// Creates a new empty file for writing; returns null when an entry of that name exists
  /// already, of any kind. Throws Failure ("Path not found" when a directory is missing).
  virtual std::unique_ptr<WriteFile> createNew(const std::string& name) = 0;
  /// Deletes a file. Throws Failure ("File not found" when there is none).
  virtual void removeFile(const std::string& name) = 0;
  /// The short name that the host keeps for the first entry of the current directory, file or
  /// directory, that a search for `pattern` finds ("*" and "?" as wildcards): empty when
  /// nothing matches, or when the entry has no short name besides its name. A POSIX host keeps
  /// no short names; there, the entry's name on disk stands in, found ignoring letter case.
  virtual std::string findShortName(const std::string& pattern) = 0;
};

/// The real file system of this host.
FileSystem& hostFileSystem();

/// A program name as the host spells it: every "\" becomes the host's separator.
std::string hostPath(std::string name);

}  // namespace morvik
