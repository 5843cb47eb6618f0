#include "host/win32/host_files.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/console_device.h"
#include "host/host.h"
#include "host/win32/closed_pipe.h"
#include "host/win32/file_attributes.h"
#include "host/win32/host_error.h"
#include "host/win32/read_file.h"
#include "host/win32/replacement_file.h"
#include "host/win32/source_tree.h"
#include "host/win32/utf16.h"

// Paths pass to the "A" functions as the user gave them, in the system's ANSI code page; the
// tree and the new file of a repack reach the wide ones through their full paths.

namespace morvik {
namespace {

using win32::isPlainDirectory;
using win32::NamesCodePage;
using win32::stateOf;
using win32::UnfinishedFiles;
using win32::Win32ReadFile;
using win32::WorkingTree;

// Whether a wide path goes on from the current directory: neither a "\" nor a drive starts it.
bool isRelative(std::wstring_view path) {
  return !(path.starts_with(L'\\') || path.starts_with(L'/') ||
           (path.size() >= 2 && path[1] == L':'));
}

/// Standard output, a pipe, console or file of the caller's, which is never closed here. A
/// pipe whose reader has gone ends the run with what `unfinished` records.
class StandardOutput final : public WriteFile {
 public:
  explicit StandardOutput(UnfinishedFiles& unfinished) : unfinished_(unfinished) {}
  void append(std::span<const char> bytes) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
      DWORD wrote = 0;
      auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(out, bytes.data(), want, &wrote, nullptr)) {
        const DWORD error = GetLastError();
        if (win32::readerHasGone(error)) win32::endAsTheReaderLeft(unfinished_);
        throw ReportLost(hostErrorText(error));
      }
      bytes = bytes.subspan(wrote);
    }
  }
  void close() override {}

 private:
  UnfinishedFiles& unfinished_;
};

/// The host files. Owns the path of the start directory while a run is in an output directory
/// of the user's choice; throws as HostFiles says.
class Win32HostFiles final : public HostFiles {
 public:
  Win32HostFiles(WorkingTree& tree, UnfinishedFiles& unfinished, NamesCodePage& names)
      : tree_(tree), unfinished_(unfinished), names_(names) {}

  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    if (name.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::InputOpen);
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Windows opens no directory as a file, and says only that access is denied.
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesA(name.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw Failure(ErrorNumber::PathFileAccessError, Site::InputOpen, Cause::IsDirectory);
      }
      SetLastError(error);
      throw hostFailure(Site::InputOpen, ErrorNumber::FileNotFound);
    }
    // Only files on a disk are read: not the console, a printer or a pipe.
    LARGE_INTEGER size{};
    FILETIME written{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      throw Failure(ErrorNumber::PathFileAccessError, Site::InputOpen, Cause::NotRegularFile);
    }
    if (!stateOf(handle, size, written)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      SetLastError(error);
      throw hostFailure(Site::InputOpen, ErrorNumber::PathFileAccessError);
    }
    return std::make_unique<Win32ReadFile>(handle, size, written, Site::InputRead);
  }

  std::string findShortName(const std::string& pattern) override {
    if (pattern.empty()) return {};
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    const char* shortName = found.cAlternateFileName;
    return std::string(shortName, strnlen(shortName, sizeof found.cAlternateFileName));
  }

  bool enterOutputDirectory(const std::string& path) override {
    try {
      return enterOrMake(path);
    } catch (Failure& failure) {
      failure.concerns(path);
      throw;
    }
  }

  /// What enterOutputDirectory does, but for naming the directory in a failure.
  bool enterOrMake(const std::string& path) {
    if (start_.empty()) {
      start_.resize(GetCurrentDirectoryW(0, nullptr));
      start_.resize(GetCurrentDirectoryW(static_cast<DWORD>(start_.size()), start_.data()));
    }
    const bool made = CreateDirectoryA(path.c_str(), nullptr);
    if (made) {
      enterMade(path);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS || !SetCurrentDirectoryA(path.c_str())) {
      // What stood there is the user's, a link or a junction to a directory included.
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    startAfresh();
    return made;
  }

  void leaveOutputDirectory() override {
    if (start_.empty()) return startAfresh();
    const bool back = SetCurrentDirectoryW(start_.c_str());
    start_.clear();
    if (!back) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    startAfresh();
  }

  std::unique_ptr<WriteFile> openStandardOutput() override {
    return std::make_unique<StandardOutput>(unfinished_);
  }

  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return win32::openSourceTree(fullPath(path), names_.codePage());
  }

  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    if (path.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::TempOpen);
    return win32::createReplacementFile(unfinished_, fullPath(path));
  }

  std::optional<StandingFile> checkReplacement(const std::string& path) override {
    if (path.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::TempOpen);
    return win32::checkReplacementPath(fullPath(path));
  }

  void removeUnfinished() override { unfinished_.removeAll(); }

 private:
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  NamesCodePage& names_;
  std::wstring start_;  // the directory current before the output directory was entered

  // For a new run, from the process's current directory: nothing unfinished, nothing held,
  // names in the ANSI code page.
  void startAfresh() {
    unfinished_.reset();
    tree_.reset();
    names_.reset();
  }

  // Enters the directory `path` that the run has just made, only as that directory: it is
  // held without the right to delete, so that nobody can rename it or put something else in
  // its place, until it is current (and Windows holds it so); a link or a junction that took
  // its place meanwhile is refused. Throws Failure at Site::OutputDirectory.
  static void enterMade(const std::string& path) {
    HANDLE made = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool entered =
        GetFileInformationByHandle(made, &info) && isPlainDirectory(info.dwFileAttributes);
    DWORD error = entered ? ERROR_SUCCESS : ERROR_DIRECTORY;
    if (entered && !SetCurrentDirectoryA(path.c_str())) {
      entered = false;
      error = GetLastError();
    }
    CloseHandle(made);
    if (!entered) {
      SetLastError(error);
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
  }

  // A path of the host's spelling, relative to the start directory, in full and behind \\?\,
  // which the wide functions pass on to the file system as it stands; empty for an empty
  // path.
  std::wstring fullPath(const std::string& path) const {
    std::wstring wide = widen(path, names_.codePage());
    if (wide.empty()) return wide;
    if (!start_.empty() && isRelative(wide)) wide = start_ + L"\\" + wide;
    DWORD units = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(units, L'\0');
    units = GetFullPathNameW(wide.c_str(), units, full.data(), nullptr);
    if (units == 0 || units >= full.size()) return wide;
    full.resize(units);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
  }
};

}  // namespace

std::unique_ptr<HostFiles> win32::makeHostFiles(WorkingTree& tree, UnfinishedFiles& unfinished,
                                                NamesCodePage& names) {
  return std::make_unique<Win32HostFiles>(tree, unfinished, names);
}

}  // namespace morvik
