#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/console.h"
#include "host/file_system_win32.h"
#include "host/host.h"
#include "host/host_error_win32.h"
#include "host/win32_write.h"
#include "host/replacement_file_win32.h"
#include "host/source_tree_win32.h"
#include "host/utf16_win32.h"
#include "host/win32_read_file.h"
#include "names/placeable.h"

// Names pass to the "A" functions as they are: bytes in the system's ANSI code page, the way
// the compiler stored them, with "\" as the separator.

namespace morvik {
namespace {

// A directory itself, not a link or a junction to one.
bool isDirectory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

using win32::NamesCodePage;
using win32::UnfinishedFiles;
using win32::Win32ReadFile;
using win32::WorkingTree;
using win32::stateOf;

// Whether a wide path goes on from the current directory: neither a "\" nor a drive starts it.
bool isRelative(std::wstring_view path) {
  return !(path.starts_with(L'\\') || path.starts_with(L'/') ||
           (path.size() >= 2 && path[1] == L':'));
}

class Win32WriteFile final : public WriteFile {
 public:
  explicit Win32WriteFile(HANDLE handle) : handle_(handle) {}
  ~Win32WriteFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  void append(std::span<const char> bytes) override { win32::writeAll(handle_, bytes); }

  // A file grown by moving its end reads back as zero bytes there.
  void appendZeros(int64_t count) override { win32::growBy(handle_, count); }

  void close() override {
    HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) {
      throw hostFailure(Site::TempClose, ErrorNumber::DeviceIoError);
    }
  }

 private:
  HANDLE handle_;
};

/// Standard output, a pipe, console or file of the caller's, which is never closed here.
class StandardOutput final : public WriteFile {
 public:
  void append(std::span<const char> bytes) override {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
      DWORD wrote = 0;
      auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!::WriteFile(out, bytes.data(), want, &wrote, nullptr)) {
        throw ReportLost(hostErrorText(GetLastError()));
      }
      bytes = bytes.subspan(wrote);
    }
  }
  void close() override {}
};

/// The file services, from the current directory that the host's working tree keeps. Owns the
/// path of the start directory while a run is in an output directory of the user's choice;
/// throws as FileSystem says.
class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem(WorkingTree& tree, UnfinishedFiles& unfinished, NamesCodePage& names)
      : tree_(tree), unfinished_(unfinished), names_(names) {}

  std::unique_ptr<ReadFile> openRead(const std::string& name) override {
    if (name.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::InputOpen);
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw hostFailure(Site::InputOpen, ErrorNumber::FileNotFound);
    // Only files on a disk are read: not the console, a printer or a pipe.
    LARGE_INTEGER size{};
    FILETIME written{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      throw Failure(ErrorNumber::PathFileAccessError, Site::InputOpen, kNotRegularFile);
    }
    if (!stateOf(handle, size, written)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      SetLastError(error);
      throw hostFailure(Site::InputOpen, ErrorNumber::PathFileAccessError);
    }
    return std::make_unique<Win32ReadFile>(handle, size, written, Site::InputRead);
  }

  NewFile createNew(const std::string& name) override {
    Standing directories = tree_.directoriesOf(name);
    if (directories != Standing::Found) return {nullptr, directories};
    // A device's name would open the device: no file can be made under it.
    if (namesWindowsDevice(name)) return {nullptr, Standing::NoDirectory};
    // CREATE_NEW opens nothing that stands there; the sharing lets an early end delete it.
    const std::wstring wide = names_.wide(name);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      DWORD attributes = GetFileAttributesW(wide.c_str());
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          attributes != INVALID_FILE_ATTRIBUTES) {
        bool directory = attributes != INVALID_FILE_ATTRIBUTES && isDirectory(attributes);
        return {nullptr, directory ? Standing::Directory : Standing::Exists};
      }
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
          error == ERROR_BAD_PATHNAME || error == ERROR_FILENAME_EXCED_RANGE ||
          error == ERROR_DIRECTORY) {
        return {nullptr, Standing::NoDirectory};  // a name Windows will not make
      }
      SetLastError(error);
      throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
    }
    unfinished_.add(names_.fullPath(name));
    return {std::make_unique<Win32WriteFile>(handle), Standing::Created};
  }

  Standing standingOf(const std::string& name) override {
    Standing directories = tree_.directoriesOf(name);
    if (directories != Standing::Found) return directories;
    if (namesWindowsDevice(name)) return Standing::NoDirectory;
    DWORD attributes = GetFileAttributesW(names_.wide(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return GetLastError() == ERROR_FILE_NOT_FOUND ? Standing::Free : Standing::NoDirectory;
    }
    return isDirectory(attributes) ? Standing::Directory : Standing::Exists;
  }

  bool moveNew(const std::string& from, const std::string& to, bool replace) override {
    if (standingOf(to) == Standing::Directory) return false;
    // Without MOVEFILE_REPLACE_EXISTING nothing that stands at the name is touched; with it,
    // the name is replaced, a link included, without writing through it.
    if (!MoveFileExW(names_.wide(from).c_str(), names_.wide(to).c_str(),
                     replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
      DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
          error == ERROR_ACCESS_DENIED) {
        return false;
      }
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    unfinished_.drop(names_.fullPath(from));
    return true;
  }

  void removeFile(const std::string& name) override {
    if (!DeleteFileW(names_.wide(name).c_str())) {
      throw hostFailure(Site::TempDelete, ErrorNumber::FileNotFound);
    }
    unfinished_.drop(names_.fullPath(name));
  }

  // Windows compares names ignoring letter case itself.
  std::optional<std::vector<std::string>> listDirectories(const std::string&) override {
    return std::vector<std::string>();
  }

  void removeUnfinished() override { unfinished_.removeAll(); }

  void enterOutputDirectory(const std::string& path) override {
    if (start_.empty()) {
      start_.resize(GetCurrentDirectoryW(0, nullptr));
      start_.resize(GetCurrentDirectoryW(static_cast<DWORD>(start_.size()), start_.data()));
    }
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      enterMade(path);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS || !SetCurrentDirectoryA(path.c_str())) {
      // What stood there is the user's, a link or a junction to a directory included.
      throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    }
    startAfresh();
  }

  std::unique_ptr<WriteFile> openStandardOutput() override {
    return std::make_unique<StandardOutput>();
  }

  std::unique_ptr<SourceTree> openTree(const std::string& path) override {
    return win32::openSourceTree(fullPath(path), names_.codePage());
  }

  std::unique_ptr<ReplacementFile> createReplacement(const std::string& path) override {
    if (path.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::TempOpen);
    return win32::createReplacementFile(unfinished_, fullPath(path));
  }

  void leaveOutputDirectory() override {
    if (start_.empty()) return startAfresh();
    const bool back = SetCurrentDirectoryW(start_.c_str());
    start_.clear();
    if (!back) throw hostFailure(Site::OutputDirectory, ErrorNumber::PathNotFound);
    startAfresh();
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
    bool entered = GetFileInformationByHandle(made, &info) && isDirectory(info.dwFileAttributes);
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

std::unique_ptr<FileSystem> win32::makeFileSystem(WorkingTree& tree, UnfinishedFiles& unfinished,
                                                  NamesCodePage& names) {
  return std::make_unique<Win32FileSystem>(tree, unfinished, names);
}

}  // namespace morvik
