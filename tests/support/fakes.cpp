/*
 * Keeps a whole disk in maps and sets, with an interpreter that acts on that disk and a rig that
 * runs extraction against both. Relative names are resolved by putting `cwd` in front, and the
 * interpreter changes that same `cwd`, so the lines it has run decide where later names point. A
 * file from createNew stays listed in `unfinished` until moveNew or a Copy line moves it, or it is
 * removed. Refusals to make a file come back as a Standing, whereas a full disk is thrown as a
 * Failure.
 */
#include "fakes.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/failure.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "names/case_fold.h"
#include "names/entry_name.h"
#include "names/name_match.h"
#include "names/temp_name.h"

namespace morvik::fakes {

// The words are joined by single spaces without quoting, so a word that holds a space can be told
// apart only in `arguments`.
Invocation invocationOf(const std::vector<std::string>& words) {
  Invocation invocation;
  for (const std::string& word : words) {
    if (!invocation.tail.empty()) invocation.tail += ' ';
    invocation.tail += word;
  }
  invocation.arguments = words;
  return invocation;
}

// A read at or past the end gives zero bytes, and that early return also keeps the subtraction
// below from wrapping. With 10 bytes held, offset 8 and room for 4, n is min(4, 2) = 2. The offset
// must not be negative.
ReadResult ViewFile::readAt(int64_t offset, std::span<char> dest) {
  if (offset >= size()) return {0};
  std::size_t n = std::min(dest.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(dest.data(), bytes_.data() + offset, n);
  return {n};
}

namespace {

// Looks its file up by full name at each append, so the file must still stand under that name:
// after a move or removal, `at` throws std::out_of_range.
class MemoryWriteFile final : public WriteFile {
 public:
  MemoryWriteFile(MemoryFileSystem& disk, std::string name, std::optional<std::size_t> room)
      : disk_(disk), name_(std::move(name)), room_(room) {}
  void append(std::span<const char> bytes) override {
    std::string& file = disk_.files.at(name_);
    // The room limits the file's total size, not one append. With room for 10 and 8 bytes written,
    // an append of 5 keeps 2 and then throws, leaving a partly written file as a full disk does.
    // An exact fit succeeds.
    if (room_ && file.size() + bytes.size() > *room_) {
      file.append(bytes.data(), *room_ - file.size());
      throw Failure(ErrorNumber::DiskFull, Site::TempWrite);
    }
    file.append(bytes.data(), bytes.size());
  }
  void close() override {}

 private:
  MemoryFileSystem& disk_;
  std::string name_;
  std::optional<std::size_t> room_;
};

/// Keeps its bytes apart until it is linked: then they are a file of the disk.
class MemoryUnnamedFile final : public UnnamedFile {
 public:
  MemoryUnnamedFile(MemoryFileSystem& disk, std::string directory)
      : disk_(disk), directory_(std::move(directory)) {}
  void append(std::span<const char> bytes) override { bytes_.append(bytes.data(), bytes.size()); }
  void close() override {}
  Standing link(const std::string& name, LinkedAs as) override {
    const bool unfinished = as == LinkedAs::Temp;
    const std::string path = disk_.cwd + name;
    // The name must lie in the directory the file was created for, even if `cwd` has changed
    // since. Without a backslash rfind gives npos, npos + 1 is 0, and the directory part is "",
    // the start directory.
    if (path.substr(0, path.rfind('\\') + 1) != directory_) return Standing::NoDirectory;
    const Standing standing = disk_.standingOf(name);
    if (standing == Standing::Directory) return Standing::Exists;
    if (standing != Standing::Free) return standing;
    // The bytes are copied, not moved, so this object still holds them after linking.
    disk_.files[path] = bytes_;
    // Only a link under a temp name counts as unfinished; one under its final name survives
    // removeUnfinished.
    if (unfinished) disk_.unfinished.insert(path);
    return Standing::Created;
  }

 private:
  MemoryFileSystem& disk_;
  std::string directory_;  // with its final "\\"
  std::string bytes_;
};

}  // namespace

std::unique_ptr<ReadFile> MemoryFileSystem::openRead(const std::string& name) {
  auto found = files.find(cwd + name);
  if (found == files.end()) throw Failure(ErrorNumber::FileNotFound, Site::InputOpen);
  return std::make_unique<MemoryFile>(found->second);
}

Standing MemoryFileSystem::standingOf(const std::string& name) {
  const std::string path = cwd + name;
  // Checks each leading part from the outermost in, so "out\a\b.txt" tests "out" and then "out\a",
  // and the first obstacle decides. A parent that is merely absent is no obstacle, as directories
  // are not kept.
  for (std::size_t slash = path.find('\\'); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    if (links.contains(path.substr(0, slash))) return Standing::LinkInTheWay;
    if (files.contains(path.substr(0, slash))) return Standing::NoDirectory;
  }
  if (directories.contains(path)) return Standing::Directory;
  if (files.contains(onDisk(path)) || links.contains(path)) return Standing::Exists;
  return Standing::Free;
}

// Falls back to the path itself when nothing matches, so the result can also serve as the key for
// a new file.
std::string MemoryFileSystem::onDisk(const std::string& path) const {
  if (!caseBlind) return path;
  // Letter case folded as Windows compares names.
  const std::string folded = foldCase(path);
  for (const auto& [name, bytes] : files) {
    if (foldCase(name) == folded) return name;
  }
  return path;
}

// Hashes the key in `files` rather than the spelling asked for, so two spellings of one file get
// equal identities.
std::optional<FileId> MemoryFileSystem::identityOf(const std::string& name) {
  if (!caseBlind) return std::nullopt;
  const std::string path = onDisk(cwd + name);
  if (!files.contains(path)) return std::nullopt;
  return FileId{1, std::hash<std::string>{}(path)};
}

ExistingFile MemoryFileSystem::openExisting(const std::string& name) {
  ++looks;
  const Standing standing = standingOf(name);
  if (standing != Standing::Exists) return {standing};
  const auto found = files.find(onDisk(cwd + name));
  // A link is reported as existing but without an opened file, which tells the caller that it is
  // not a regular one.
  if (found == files.end() || links.contains(cwd + name)) return {Standing::Exists};
  return {Standing::Exists, std::make_unique<MemoryFile>(found->second), true};
}

NewFile MemoryFileSystem::createNew(const std::string& name) {
  ++creates;
  const Standing standing = standingOf(name);
  if (standing != Standing::Free) return {nullptr, standing};
  const std::string path = cwd + name;
  // The empty entry must exist before the writer is used, because its append looks the name up in
  // `files`.
  files.emplace(path, std::string());
  unfinished.insert(path);
  std::optional<std::size_t> room;
  // A limit set for this very path wins over `fullForAll`, even when it is the larger; with
  // neither, `room` stays empty and writes are unlimited.
  if (auto limit = full.find(path); limit != full.end()) {
    room = limit->second;
  } else {
    room = fullForAll;
  }
  return {std::make_unique<MemoryWriteFile>(*this, path, room), Standing::Created};
}

UnnamedNew MemoryFileSystem::createUnnamed(const std::string& name) {
  if (!unnamedFiles) return {nullptr, Standing::Found};
  const Standing standing = standingOf(name);
  // A file or directory already standing at the name does not matter yet, since link checks the
  // name again when the bytes get one.
  if (standing == Standing::LinkInTheWay || standing == Standing::NoDirectory) {
    return {nullptr, standing};
  }
  ++unnamed;
  const std::string path = cwd + name;
  return {std::make_unique<MemoryUnnamedFile>(*this, path.substr(0, path.rfind('\\') + 1)),
          Standing::Created};
}

Standing MemoryFileSystem::moveNew(const std::string& from, const std::string& to,
                                   Replace replace) {
  if (replace == Replace::Yes) ++replacing;
  const Standing standing = standingOf(to);
  // Every obstacle is reported as Exists, a missing directory or a link in the way included.
  // Replace::Yes lets only a standing file or link through, not a directory.
  if (standing != Standing::Free && !(replace == Replace::Yes && standing == Standing::Exists)) {
    return Standing::Exists;
  }
  auto source = files.find(cwd + from);
  if (source == files.end()) throw Failure(ErrorNumber::FileNotFound, Site::TempMove);
  std::string bytes = std::move(source->second);
  // The source leaves the map before the target key is sought. Otherwise, on a case-blind disk, a
  // move that changes only letter case would find the source itself and keep the old spelling.
  files.erase(source);
  unfinished.erase(cwd + from);
  links.erase(cwd + to);
  // A file replaced on a case-blind disk keeps its key: moving onto "readme.txt" where
  // "README.TXT" stands stores the bytes under "README.TXT".
  files[onDisk(cwd + to)] = std::move(bytes);
  return Standing::Created;
}

void MemoryFileSystem::removeFile(const std::string& name) {
  if (files.erase(onDisk(cwd + name)) == 0) {
    throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
  }
  unfinished.erase(cwd + name);
}

Listing MemoryFileSystem::listDirectory(const std::string& name) {
  const std::string prefix = cwd + name + "\\";
  std::set<std::string> found;
  Listing listing;
  auto take = [&](const std::string& path, bool file) {
    if (!path.starts_with(prefix)) return;
    std::size_t slash = path.find('\\', prefix.size());
    // For a path without a further backslash the count is huge, and substr stops at the end of the
    // string. Below "out\", "out\a\b.txt" gives directory "a", while "out\b.txt" gives the file
    // "b.txt".
    const std::string child = path.substr(prefix.size(), slash - prefix.size());
    if (slash != std::string::npos) {
      found.insert(child);
    } else if (file && isTempNameBeside(child)) {
      listing.leftovers.push_back(child);
    }
  };
  for (const auto& [path, bytes] : files) take(path, true);
  // The added backslash makes a directory directly below the prefix look like a parent, so it is
  // listed even when it holds nothing.
  for (const std::string& path : directories) take(path + "\\", false);
  listing.directories.emplace(found.begin(), found.end());
  return listing;
}

void MemoryFileSystem::removeUnfinished() {
  // These are full names already, so `cwd` plays no part and the cleanup works from whatever
  // directory is current.
  for (const std::string& name : unfinished) files.erase(name);
  unfinished.clear();
}

std::string MemoryFileSystem::findShortName(const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return findEntry(pattern, std::move(names)).value_or(std::string());
}

bool RecordingInterpreter::run(const CommandLine& line) {
  // Recorded before anything can fail, so `lines` also holds the lines that were refused.
  lines.push_back(line.text());
  if (failing.contains(lines.back())) return false;
  if (disk_ == nullptr) return true;
  std::string& cwd = disk_->cwd;
  switch (line.kind) {
    case CommandLine::Kind::MakeDirectory: return true;
    case CommandLine::Kind::ChangeDirectory:
    case CommandLine::Kind::EnterOutput: cwd += line.name + "\\"; return true;
    case CommandLine::Kind::Parent: {
      if (cwd.empty()) return false;
      // The search starts before the final backslash. From "a\b\" it finds the one at index 1 and
      // leaves "a\"; from "a\" it finds none and leaves "".
      std::size_t cut = cwd.rfind('\\', cwd.size() - 2);
      cwd.resize(cut == std::string::npos ? 0 : cut + 1);
      return true;
    }
    case CommandLine::Kind::Copy: {
      // The temp file moves over whatever stands at the target.
      auto source = disk_->files.find(cwd + line.source);
      // Refusals are answered with false here, where moveNew returns a Standing or throws.
      if (source == disk_->files.end() || disk_->directories.contains(cwd + line.name)) {
        return false;
      }
      std::string bytes = std::move(source->second);
      disk_->files.erase(source);
      disk_->unfinished.erase(cwd + line.source);
      disk_->links.erase(cwd + line.name);
      disk_->files[disk_->onDisk(cwd + line.name)] = std::move(bytes);
      return true;
    }
  }
  return false;
}

namespace {

/// Keeps what is written in the file system's standardOutput.
class StandardOutputString final : public WriteFile {
 public:
  explicit StandardOutputString(std::string& text) : text_(text) {}
  void append(std::span<const char> bytes) override { text_.append(bytes.data(), bytes.size()); }
  void close() override {}

 private:
  std::string& text_;
};

}  // namespace

// Each call gives a new writer onto the same string, so later output follows earlier output. The
// writer must not outlive the file system.
std::unique_ptr<WriteFile> MemoryFileSystem::openStandardOutput() {
  return std::make_unique<StandardOutputString>(standardOutput);
}

std::unique_ptr<SourceTree> MemoryFileSystem::openTree(const std::string&) {
  throw Failure(ErrorNumber::PathNotFound, Site::TreeRead);
}

std::unique_ptr<ReplacementFile> MemoryFileSystem::createReplacement(const std::string&) {
  throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
}

std::optional<StandingFile> MemoryFileSystem::checkReplacement(const std::string&) {
  throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
}

void OutputRig::prepare(std::string_view entryName) {
  extraction.prepare(EntryName(entryName, nullptr));
}

Placement OutputRig::extract(std::string_view entryName, std::string_view bytes) {
  const EntryName name(entryName, nullptr);
  const Destination destination = extraction.open(name, static_cast<int64_t>(bytes.size()));
  // No file means that extraction decided against writing, and the placement says what became of
  // the entry. A Failure thrown by append leaves before finish is reached.
  if (destination.file == nullptr) return destination.placement;
  WriteFile* file = destination.file;
  file->append(std::span<const char>(bytes.data(), bytes.size()));
  return extraction.finish();
}

}  // namespace morvik::fakes
