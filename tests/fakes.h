#pragma once

// Stand-ins for the host: an in-memory file system, a console that keeps what is written, and
// an interpreter that records its command lines.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_interpreter.h"
#include "host/console.h"
#include "host/file_system.h"

namespace morvik::fakes {

/// Bytes held elsewhere, read in place: they must outlive the file.
class ViewFile final : public ReadFile {
 public:
  explicit ViewFile(std::string_view bytes) : bytes_(bytes) {}
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  std::size_t readAt(int64_t offset, std::span<char> dest) override;

 private:
  std::string_view bytes_;
};

/// A file held in memory.
class MemoryFile final : public ReadFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int64_t size() const override { return view_.size(); }
  std::size_t readAt(int64_t offset, std::span<char> dest) override {
    return view_.readAt(offset, dest);
  }

 private:
  std::string bytes_;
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

/// Files by their full name from the start directory, "\" between components, in one flat
/// map; directories are not kept. `cwd` is the current directory, "" or ending in "\".
class MemoryFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadFile> openRead(const std::string& name) override;
  std::unique_ptr<WriteFile> createNew(const std::string& name) override;
  void removeFile(const std::string& name) override;
  std::string findShortName(const std::string& pattern) override;

  std::map<std::string, std::string> files;
  std::set<std::string> full;  // files whose writes fail with "Disk full"
  std::string cwd;
};

/// Keeps every byte written; never interactive.
class StringConsole final : public ConsoleDevice {
 public:
  void write(std::string_view bytes) override { text += bytes; }
  bool isInteractive() override { return false; }
  void awaitKey() override {}
  std::string text;
};

/// Records every line and answers as told: a line in `failing` has no effect. Given a
/// MemoryFileSystem, it also carries out the changes of directory and the copies on it.
class RecordingInterpreter final : public CommandInterpreter {
 public:
  explicit RecordingInterpreter(MemoryFileSystem* disk = nullptr) : disk_(disk) {}
  bool runCommand(const std::string& line) override;
  std::vector<std::string> lines;
  std::set<std::string> failing;

 private:
  MemoryFileSystem* disk_;
};

}  // namespace morvik::fakes
