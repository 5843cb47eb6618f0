#include "host/win32/replacement_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "host/win32/file_attributes.h"
#include "host/win32/host_error.h"
#include "host/win32/read_file.h"
#include "host/win32/write.h"
#include "names/temp_name.h"

namespace morvik::win32 {
namespace {

// How many names are tried for the temp file before the run gives up: each is taken by
// someone else only by chance, or by someone who plants them.
constexpr int kTempTries = 100;
// The longest name that NTFS takes, in UTF-16 units.
constexpr std::size_t kLongestName = 255;

// ".NAME.morvik-XXXXXX" beside the final name (see replacementTag).
// A long name is cut short, never inside a surrogate pair, to leave room for the rest.
std::wstring tempNameFor(std::wstring_view leaf) {
  const std::size_t room = kLongestName - 1 - kReplacementTagLength;
  if (leaf.size() > room) {
    std::size_t cut = room;
    if (cut > 0 && leaf[cut - 1] >= 0xD800 && leaf[cut - 1] <= 0xDBFF) --cut;
    leaf = leaf.substr(0, cut);
  }
  const std::string tag = replacementTag();  // ASCII
  return L"." + std::wstring(leaf) + std::wstring(tag.begin(), tag.end());
}

// FileRenameInfoEx, which MinGW's headers declare only for a later _WIN32_WINNT than they set.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames `from` over `to` by the handle of an open `from`, with the POSIX meaning: the name
// is replaced even while `to` is held open by someone who lets it be deleted, who keeps
// reading the old file. Windows 10 (1809) and later, on NTFS.
bool renameOverOpenFile(const std::wstring& from, const std::wstring& to) {
  HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(bytes, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.data(), to.size() * sizeof(wchar_t));
  const BOOL renamed =
      SetFileInformationByHandle(handle, kFileRenameInfoEx, rename, static_cast<DWORD>(bytes));
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
  return renamed;
}

// Whether something stands at `path` that a file renamed there cannot replace, or would
// destroy rather than replace: a directory, or a link or a junction to one, or what is no file
// on a disk (a device such as NUL, a pipe). Nothing there, or what cannot be looked at, is no
// obstacle: the rename tells of the latter.
bool obstacleAt(const std::wstring& path) {
  HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool obstacle =
      GetFileType(handle) != FILE_TYPE_DISK || (GetFileInformationByHandle(handle, &info) &&
                                                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
  CloseHandle(handle);
  return obstacle;
}

// The directory part of a full path, its last "\\" included, and the name after it.
std::pair<std::wstring, std::wstring> splitPath(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// The directory part of `path` and its name there, once it is known that a file may take that
// name: what stands there is nothing, a file on a disk or a link to one.
std::pair<std::wstring, std::wstring> splitTarget(const std::wstring& path) {
  auto parts = splitPath(path);
  const std::wstring& leaf = parts.second;
  if (leaf.empty() || leaf == L"." || leaf == L"..") {
    throw Failure(ErrorNumber::BadFileName, Site::TempOpen, ERROR_INVALID_NAME);
  }
  if (obstacleAt(path)) {
    throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen, Cause::NotRegularFile);
  }
  return parts;
}

class Win32ReplacementFile final : public ReplacementFile {
 public:
  // Takes `handle`, of the temp file `temp`, recorded in `unfinished`.
  Win32ReplacementFile(UnfinishedFiles& unfinished, std::wstring final, std::wstring temp,
                       HANDLE handle)
      : unfinished_(unfinished),
        final_(std::move(final)),
        temp_(std::move(temp)),
        handle_(handle) {}
  ~Win32ReplacementFile() override { discard(); }
  Win32ReplacementFile(const Win32ReplacementFile&) = delete;
  Win32ReplacementFile& operator=(const Win32ReplacementFile&) = delete;

  void append(std::span<const char> bytes) override { win32::writeAll(handle_, bytes); }

  // A file grown by moving its end reads back as zero bytes there.
  void appendZeros(int64_t count) override { win32::growBy(handle_, count); }

  // Windows keeps no permission bits: the new file takes what its directory gives.
  void commit(std::optional<uint32_t>) override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw Failure(ErrorNumber::IllegalFunctionCall, Site::TempMove);
    }
    if (!FlushFileBuffers(handle_)) fail(Site::TempClose, ErrorNumber::DeviceIoError);
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      fail(Site::TempClose, ErrorNumber::DeviceIoError);
    }
    // What stands there may have changed since the replacement began.
    if (obstacleAt(final_)) {
      discard();
      throw Failure(ErrorNumber::PathFileAccessError, Site::TempMove, Cause::NotRegularFile);
    }
    if (!MoveFileExW(temp_.c_str(), final_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // A file held open, even by someone who lets it be deleted, cannot be replaced the old
      // way: its name stays until the last handle is closed.
      const DWORD error = GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
        fail(Site::TempMove, ErrorNumber::PathFileAccessError);
      }
      // Where neither can (older Windows, FAT, Wine), the file stays as it was: stepping it
      // aside first would leave its name empty for a moment.
      if (!renameOverOpenFile(temp_, final_)) {
        SetLastError(error);
        fail(Site::TempMove, ErrorNumber::PathFileAccessError);
      }
    }
    unfinished_.drop(temp_);
    temp_.clear();
  }

 private:
  // Removes the temp file and forgets it.
  void discard() noexcept {
    if (temp_.empty()) return;
    if (handle_ != INVALID_HANDLE_VALUE) {
      // By the handle, so that nothing else that has taken the name meanwhile goes.
      FILE_DISPOSITION_INFO disposition{TRUE};
      const bool gone = SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition,
                                                   sizeof disposition);
      CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
      if (!gone) DeleteFileW(temp_.c_str());
    } else {
      DeleteFileW(temp_.c_str());
    }
    unfinished_.drop(temp_);
    temp_.clear();
  }

  // Gives up the replacement and throws the failure of the step that failed.
  [[noreturn]] void fail(Site site, ErrorNumber otherwise) {
    const DWORD error = GetLastError();
    discard();
    SetLastError(error);
    throw hostFailure(site, otherwise);
  }

  UnfinishedFiles& unfinished_;  // where the temp file is recorded until the replacement ends
  std::wstring final_;
  std::wstring temp_;  // empty once the replacement has ended
  HANDLE handle_;      // the temp file, until commit closes it
};

}  // namespace

std::optional<StandingFile> checkReplacementPath(const std::wstring& path) {
  const auto [dir, leaf] = splitTarget(path);
  // The directory is there; whether it may be written in, only making the temp file tells.
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (attributes != INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_DIRECTORY);
    throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
  }
  HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool file = GetFileInformationByHandle(handle, &info) && isPlainFile(info.dwFileAttributes);
  CloseHandle(handle);
  if (!file) return std::nullopt;
  return StandingFile{
      idOf(info), static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow)};
}

std::unique_ptr<ReplacementFile> createReplacementFile(UnfinishedFiles& unfinished,
                                                       const std::wstring& path) {
  const auto [dir, leaf] = splitTarget(path);
  for (int tries = 0; tries < kTempTries; ++tries) {
    std::wstring temp = dir + tempNameFor(leaf);
    // The right to delete lets a replacement given up remove exactly this file; the sharing
    // lets an early end delete it by its name.
    HANDLE handle =
        CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      break;
    }
    unfinished.add(temp);
    return std::make_unique<Win32ReplacementFile>(unfinished, path, std::move(temp), handle);
  }
  throw hostFailure(Site::TempOpen, ErrorNumber::PathFileAccessError);
}

}  // namespace morvik::win32
