#include "host/win32/output_files.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "host/win32/file_attributes.h"
#include "host/win32/host_error.h"
#include "host/win32/read_file.h"
#include "host/win32/write.h"
#include "names/placeable.h"
#include "names/temp_name.h"

// Names reach the wide functions from the names' code page (NamesCodePage::wide): bytes in the
// system's ANSI code page, the way the compiler stored them, until the run takes UTF-8 names;
// "\" is the separator.

namespace morvik {
namespace {

using win32::isPlainDirectory;
using win32::NamesCodePage;
using win32::UnfinishedFiles;
using win32::WorkingTree;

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

/// The output files, from the current directory that the host's working tree keeps; throws as
/// OutputFiles says.
class Win32OutputFiles final : public OutputFiles {
 public:
  Win32OutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished, NamesCodePage& names)
      : tree_(tree), unfinished_(unfinished), names_(names) {}

  NewFile createNew(const std::string& name) override {
    Standing directories = tree_.directoriesOf(name);
    if (directories != Standing::Found) return {nullptr, directories};
    // A device's name would open the device: no file can be made under it.
    if (namesWindowsDevice(name)) return {nullptr, Standing::NoDirectory};
    // CREATE_NEW opens nothing that stands there; the sharing lets an early end delete it.
    const std::wstring wide = names_.wide(name);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      DWORD attributes = GetFileAttributesW(wide.c_str());
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          attributes != INVALID_FILE_ATTRIBUTES) {
        bool directory = attributes != INVALID_FILE_ATTRIBUTES && isPlainDirectory(attributes);
        return {nullptr, directory ? Standing::Directory : Standing::Exists};
      }
      // Longer than the file system takes, though within the limits Windows tells.
      if (error == ERROR_FILENAME_EXCED_RANGE) return {nullptr, Standing::TooLong};
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
          error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY) {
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
    return isPlainDirectory(attributes) ? Standing::Directory : Standing::Exists;
  }

  std::optional<FileId> identityOf(const std::string& name) override {
    if (standingOf(name) != Standing::Exists) return std::nullopt;
    // Opened for its attributes alone, the link itself rather than what it points to.
    HANDLE handle = CreateFileW(names_.wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known =
        GetFileInformationByHandle(handle, &info) != 0 &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return win32::idOf(info);
  }

  ExistingFile openExisting(const std::string& name) override {
    const Standing standing = standingOf(name);
    if (standing != Standing::Exists) return {standing};
    // The link itself is opened, never what it points to; a plain file on a disk is read.
    HANDLE handle = CreateFileW(names_.wide(name).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD attributes = GetFileAttributesW(names_.wide(name).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return {Standing::Free};
      return {Standing::Exists, nullptr, win32::isPlainFile(attributes)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    FILETIME written{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        !win32::isPlainFile(info.dwFileAttributes) || !win32::stateOf(handle, size, written)) {
      CloseHandle(handle);
      return {Standing::Exists};
    }
    return {Standing::Exists,
            std::make_unique<win32::Win32ReadFile>(handle, size, written, Site::TempOpen), true};
  }

  Standing moveNew(const std::string& from, const std::string& to, Replace replace) override {
    // Neither a directory nor a device's name takes the file.
    const Standing standing = standingOf(to);
    if (standing == Standing::Directory || standing == Standing::NoDirectory) {
      return Standing::Exists;
    }
    // Without MOVEFILE_REPLACE_EXISTING nothing that stands at the name is touched; with it,
    // the name is replaced, a link included, without writing through it.
    if (!MoveFileExW(names_.wide(from).c_str(), names_.wide(to).c_str(),
                     replace == Replace::Yes ? MOVEFILE_REPLACE_EXISTING : 0)) {
      DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
          error == ERROR_ACCESS_DENIED) {
        return Standing::Exists;
      }
      // A name that the file system will not take (FAT's, for one) is the entry's trouble.
      if (error == ERROR_INVALID_NAME) return Standing::Refused;
      if (error == ERROR_FILENAME_EXCED_RANGE) return Standing::TooLong;
      throw hostFailure(Site::TempMove, ErrorNumber::PathFileAccessError);
    }
    unfinished_.drop(names_.fullPath(from));
    return Standing::Created;
  }

  void removeFile(const std::string& name) override {
    if (!DeleteFileW(names_.wide(name).c_str())) {
      throw hostFailure(Site::TempDelete, ErrorNumber::FileNotFound);
    }
    unfinished_.drop(names_.fullPath(name));
  }

  // Windows compares names ignoring letter case itself: no directory is found new by a
  // listing, so that what stands in one is looked at before it is written over. What is
  // looked for is what a run that did not finish left there (see isTempNameBeside), in a
  // directory that is not a link: the file system sifts the names.
  Listing listDirectory(const std::string& name) override {
    Listing found;
    if (tree_.directoriesOf(name + "\\" + "x") != Standing::Found) return found;
    WIN32_FIND_DATAW entry{};
    HANDLE search =
        FindFirstFileExW(names_.wide(name + "\\.*.morvik-*").c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      // The pattern also meets short 8.3 names: the name itself is what tells.
      if (!win32::isPlainFile(entry.dwFileAttributes)) continue;
      std::optional<std::string> leaf = names_.spelling(entry.cFileName);
      if (leaf && isTempNameBeside(*leaf)) found.leftovers.push_back(std::move(*leaf));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
  }

 private:
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  NamesCodePage& names_;
};

}  // namespace

std::unique_ptr<OutputFiles> win32::makeOutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished,
                                                    NamesCodePage& names) {
  return std::make_unique<Win32OutputFiles>(tree, unfinished, names);
}

}  // namespace morvik
