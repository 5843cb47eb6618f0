#include "fakes.h"

#include <algorithm>
#include <cstring>

#include "host/command_line.h"
#include "host/failure.h"
#include "host/name_match.h"

namespace morvik::fakes {

std::size_t ViewFile::readAt(int64_t offset, std::span<char> dest) {
  if (offset >= size()) return 0;
  std::size_t n = std::min(dest.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(dest.data(), bytes_.data() + offset, n);
  return n;
}

namespace {

class MemoryWriteFile final : public WriteFile {
 public:
  MemoryWriteFile(std::string& bytes, bool full) : bytes_(bytes), full_(full) {}
  void append(std::span<const char> bytes) override {
    if (full_) throw Failure(ErrorNumber::DiskFull, Site::TempWrite);
    bytes_.append(bytes.data(), bytes.size());
  }
  void close() override {}

 private:
  std::string& bytes_;
  bool full_;
};

}  // namespace

std::unique_ptr<ReadFile> MemoryFileSystem::openRead(const std::string& name) {
  auto found = files.find(cwd + name);
  if (found == files.end()) throw Failure(ErrorNumber::FileNotFound, Site::InputOpen);
  // The file gets its own copy of the bytes, so later changes on the disk don't show through an
  // open reader.
  return std::make_unique<MemoryFile>(found->second);
}

std::unique_ptr<WriteFile> MemoryFileSystem::createNew(const std::string& name) {
  auto [at, added] = files.emplace(cwd + name, std::string());
  if (!added) return nullptr;
  return std::make_unique<MemoryWriteFile>(at->second, full.contains(cwd + name));
}

void MemoryFileSystem::removeFile(const std::string& name) {
  if (files.erase(cwd + name) == 0) throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
}

std::string MemoryFileSystem::findShortName(const std::string& pattern) {
  std::vector<std::string> names;
  // The pattern is matched against full names, without regard to `cwd`; no match gives an empty
  // string.
  for (const auto& [name, bytes] : files) names.push_back(name);
  return findEntry(pattern, std::move(names)).value_or(std::string());
}

bool RecordingInterpreter::runCommand(const std::string& line) {
  lines.push_back(line);
  if (failing.contains(line)) return false;
  if (disk_ == nullptr) return true;
  std::optional<CommandLine> command = parseCommandLine(line);
  if (!command) throw Failure(ErrorNumber::IllegalFunctionCall, Site::Interpreter);
  std::string& cwd = disk_->cwd;
  switch (command->kind) {
    case CommandLine::Kind::MakeDirectory:
      return true;
    case CommandLine::Kind::ChangeDirectory:
      cwd += command->name + "\\";
      return true;
    case CommandLine::Kind::Parent: {
      if (cwd.empty()) return false;
      std::size_t cut = cwd.rfind('\\', cwd.size() - 2);
      cwd.resize(cut == std::string::npos ? 0 : cut + 1);
      return true;
    }
    case CommandLine::Kind::Copy: {
      auto source = disk_->files.find(cwd + command->source);
      if (source == disk_->files.end()) return false;
      disk_->files[cwd + command->name] = source->second;
      return true;
    }
  }
  return false;
}

}  // namespace morvik::fakes
