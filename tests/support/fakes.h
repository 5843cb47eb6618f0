#pragma once

// Stand-ins for the host: an in-memory file system, a console that keeps what is written, and
// an interpreter that records its command lines.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_device.h"
#include "host/host.h"
#include "host/host_files.h"
#include "host/output_files.h"
#include "output/command_interpreter.h"
#include "output/extraction.h"

namespace morvik::fakes {

/// Bytes held elsewhere, read in place: they must outlive the file.
class ViewFile final : public ReadFile {
 public:
  explicit ViewFile(std::string_view bytes) : bytes_(bytes) {}
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  ReadResult readAt(int64_t offset, std::span<char> dest) override;
  bool changed() override { return false; }

 private:
  std::string_view bytes_;
};

/// A file held in memory.
class MemoryFile final : public ReadFile {
 public:
  /// A read that reaches the byte at `bad` stops there and fails, as on a bad sector.
  explicit MemoryFile(std::string bytes, int64_t bad = -1) : bytes_(std::move(bytes)), bad_(bad) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int64_t size() const override { return view_.size(); }
  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    if (bad_ >= offset && bad_ < offset + static_cast<int64_t>(dest.size())) {
      const std::size_t good = view_.readAt(offset, dest.first(bad_ - offset)).bytes;
      return {good, Failure(ErrorNumber::DeviceIoError, Site::InputRead, 5)};
    }
    return view_.readAt(offset, dest);
  }
  bool changed() override { return false; }

 private:
  std::string bytes_;
  int64_t bad_;
  ViewFile view_{bytes_};
};

/// Keeps what is appended to it, and counts the appends.
class StringWriteFile final : public WriteFile {
 public:
  void append(std::span<const char> bytes) override {
    text.append(bytes.data(), bytes.size());
    ++appends;
  }
  void close() override { closed = true; }
  std::string text;
  int appends = 0;
  bool closed = false;
};

/// One disk for both file services: files by their full name from the start directory, "\"
/// between components, in one flat map; directories are not kept, but for those in
/// `directories`. `cwd` is the current directory, "" or ending in "\", from which the host's
/// paths and the output's names alike are taken.
class MemoryFileSystem final : public HostFiles, public OutputFiles {
 public:
  // The host's paths.
  std::unique_ptr<ReadFile> openRead(const std::string& name) override;
  std::string findShortName(const std::string& pattern) override;
  /// Makes nothing: a run's own output directory is told by `outputMade`.
  bool enterOutputDirectory(const std::string& path) override {
    cwd = path + "\\";
    return outputMade;
  }
  void leaveOutputDirectory() override { cwd.clear(); }
  std::unique_ptr<WriteFile> openStandardOutput() override;
  /// Source trees and replacements are not kept in memory: both throw Failure.
  std::unique_ptr<SourceTree> openTree(const std::string& path) override;
  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override;
  std::optional<StandingFile> checkReplacement(const std::string& path) override;
  void removeUnfinished() override;

  // The names below the output directory.
  NewFile createNew(const std::string& name) override;
  /// Files without a name where `unnamedFiles` is set; none otherwise, as on a host without.
  UnnamedNew createUnnamed(const std::string& name) override;
  Standing standingOf(const std::string& name) override;
  /// A file of `files` is regular; a link of `links` is not.
  ExistingFile openExisting(const std::string& name) override;
  Standing moveNew(const std::string& from, const std::string& to, Replace replace) override;
  void removeFile(const std::string& name) override;
  /// The directories that hold a file or stand in `directories`, and the files of the temp
  /// names' shape.
  Listing listDirectory(const std::string& name) override;
  /// Where `caseBlind` is set, the same for every spelling of the file's name; else none.
  std::optional<FileId> identityOf(const std::string& name) override;
  /// The key in `files` of the file that `path` (from the start directory) names: itself,
  /// or where `caseBlind` is set, the one that stands under its name in another letter case.
  std::string onDisk(const std::string& path) const;

  std::map<std::string, std::string> files;
  std::set<std::string> directories;        // directories that stand in the way of a file
  std::set<std::string> links;              // links: in the way as a directory, replaced as a file
  std::map<std::string, std::size_t> full;  // files whose writes fail with "Disk full" after
                                            // that many bytes
  std::optional<std::size_t> fullForAll;    // the same for every other file
  std::set<std::string> unfinished;         // files made and not moved into place, by full name
  std::string cwd;
  std::string standardOutput;  // what openStandardOutput's files wrote
  int creates = 0;             // calls of createNew
  int replacing = 0;           // calls of moveNew that may replace
  bool unnamedFiles = false;   // whether createUnnamed makes files
  int unnamed = 0;             // files without a name made
  int looks = 0;               // calls of openExisting
  bool outputMade = false;     // what enterOutputDirectory answers
  /// As FAT and exFAT: a name in another letter case (ASCII) reaches the file that stands,
  /// whose name stays as first spelt.
  bool caseBlind = false;
};

/// The command line of `words`, as a POSIX host hands it over.
Invocation invocationOf(const std::vector<std::string>& words);

/// Keeps every byte written, and the complaints apart; never interactive.
class StringConsole final : public ConsoleDevice {
 public:
  void write(std::string_view bytes) override { text += bytes; }
  void flush() override {}
  void writeWhole(std::string_view bytes) override { text += bytes; }
  void complain(std::string_view line) override {
    errors += line;
    errors += '\n';
  }
  bool isInteractive() override { return false; }
  bool canShowStatus() override { return terminal; }
  void showStatus(std::string_view line) override { statuses.emplace_back(line); }
  char awaitKey() override {
    ++keyWaits;
    return key;
  }
  unsigned consoleProcesses() override { return processes; }
  std::string text;
  std::string errors;
  bool terminal = false;              // whether standard error takes a status line
  unsigned processes = 0;             // sharing its window: 1 when the window is the run's own
  int keyWaits = 0;                   // how often it waited for a key
  char key = 'x';                     // the key each wait gives
  std::vector<std::string> statuses;  // each status line shown, "" for one erased
};

/// Records the text of every line and answers as told: a line whose text is in `failing` has
/// no effect. Given a MemoryFileSystem, it also carries out the changes of directory and the
/// copies on it.
class RecordingInterpreter final : public CommandInterpreter {
 public:
  explicit RecordingInterpreter(MemoryFileSystem* disk = nullptr) : disk_(disk) {}
  bool run(const CommandLine& line) override;
  std::vector<std::string> lines;
  std::set<std::string> failing;

 private:
  MemoryFileSystem* disk_;
};

/// The output side of extract mode on the in-memory disk, whose lines the recording
/// interpreter carries out there. The output directory has been made; no line is recorded yet.
struct OutputRig {
  OutputRig() {
    extraction.start();
    interpreter.lines.clear();
  }

  MemoryFileSystem disk;
  RecordingInterpreter interpreter{&disk};
  OutputTree out{"GAME.dir", disk, interpreter};
  Extraction extraction{out, Extraction::Existing::Replace};

  /// Prepares the directory part of the entry `entryName` as the walk would.
  void prepare(std::string_view entryName);
  /// Opens and writes one entry, without preparing its directory part; returns what became of
  /// it.
  Placement extract(std::string_view entryName, std::string_view bytes);
};

}  // namespace morvik::fakes
