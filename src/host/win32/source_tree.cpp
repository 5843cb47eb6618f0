#include "host/win32/source_tree.h"

#include <windows.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/win32/file_attributes.h"
#include "host/win32/host_error.h"
#include "host/win32/read_file.h"
#include "host/win32/utf16.h"
#include "names/placeable.h"

// Paths below the top are built in UTF-16 behind the top's \\?\ form, so that each name
// reaches the file system exactly as a listing gave it: a name that ends in a dot or a blank,
// or one that Windows keeps for a device (CON, say), names that very entry.

namespace morvik::win32 {
namespace {

// `name`, spelt in `codePage`, in UTF-16 when it stands for one entry of its directory: not
// empty, not "." or "..", and nothing that Windows reads as a separator, a wildcard or a
// stream.
std::optional<std::wstring> entryName(std::string_view name, UINT codePage) {
  std::wstring wide = widen(name, codePage);
  if (wide.empty() || wide == L"." || wide == L"..") return std::nullopt;
  for (wchar_t unit : wide) {
    if (unit < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(unit) != std::wstring_view::npos) {
      return std::nullopt;
    }
  }
  return wide;
}

// A name from a listing, spelt in `codePage`; false beside it when the spelling does not
// lead back to the same name, so that the entry cannot be named.
std::pair<std::string, bool> spell(std::wstring_view wide, UINT codePage) {
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int units = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(codePage, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), units, name.data(), size, nullptr, nullptr);
  const bool exact = widen(name, codePage) == wide;
  return {std::move(name), exact};
}

std::wstring joined(const std::wstring& dir, std::wstring_view name) {
  std::wstring path = dir;
  if (!path.ends_with(L'\\')) path += L'\\';
  path += name;
  return path;
}

// Every directory from the top down to the one a call names is held open, checked to be a
// directory and not a reparse point, and shared without the right to delete: none of them
// can be renamed, or have a link put in its place, while the tree builds paths through it.
// The chain of the last call is kept, so the calls for one directory's files open nothing.
class Win32SourceTree final : public SourceTree {
 public:
  Win32SourceTree(HANDLE top, std::wstring base, UINT codePage)
      : top_(top), base_(std::move(base)), codePage_(codePage) {}
  ~Win32SourceTree() override {
    cut(0);
    CloseHandle(top_);
  }
  Win32SourceTree(const Win32SourceTree&) = delete;
  Win32SourceTree& operator=(const Win32SourceTree&) = delete;

  bool list(std::span<const std::string_view> path, const Each& each) override {
    const std::optional<std::wstring> dir = reach(path);
    if (!dir) return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(joined(*dir, L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
      // A directory that may not be read is a failure, or its files would be missed without
      // a word.
      if (GetLastError() == ERROR_PATH_NOT_FOUND) return false;
      throw hostFailure(Site::TreeRead, ErrorNumber::PermissionDenied);
    }
    // The search is closed whatever `each` throws.
    struct Search {
      HANDLE handle;
      ~Search() { FindClose(handle); }
    } held{search};
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const auto [spelt, exact] = spell(name, codePage_);
      const DWORD attributes = found.dwFileAttributes;
      TreeItem item{spelt, ItemKind::Other, 0, exact};
      if (exact && isPlainDirectory(attributes)) {
        item.kind = ItemKind::Directory;
      } else if (exact && isPlainFile(attributes)) {
        item.kind = ItemKind::File;
        item.size =
            static_cast<int64_t>((uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
      }
      each(item);
    } while (FindNextFileW(search, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) {
      throw hostFailure(Site::TreeRead, ErrorNumber::DeviceIoError);
    }
    return true;
  }

  std::unique_ptr<ReadFile> open(std::span<const std::string_view> path,
                                 std::string_view leaf) override {
    const std::optional<std::wstring> name = entryName(leaf, codePage_);
    if (!name) return nullptr;
    const std::optional<std::wstring> dir = reach(path);
    if (!dir) return nullptr;
    const std::wstring full = joined(*dir, *name);
    // A link or a junction is opened itself, never followed.
    HANDLE handle = CreateFileW(full.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(full.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !isPlainFile(attributes)) return nullptr;
      SetLastError(error);
      throw hostFailure(Site::TreeRead, ErrorNumber::PathFileAccessError);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!GetFileInformationByHandle(handle, &info) || !stateOf(handle, size, written)) {
      const Failure failure = hostFailure(Site::TreeRead, ErrorNumber::DeviceIoError);
      CloseHandle(handle);
      throw failure;
    }
    if (!isPlainFile(info.dwFileAttributes) || GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      return nullptr;
    }
    return std::make_unique<Win32ReadFile>(handle, size, written, Site::TreeRead);
  }

  // As the output files refuse them (see output_files_win32.cpp).
  bool refuses(std::string_view name) const override { return namesWindowsDevice(name); }

 private:
  struct Held {
    std::wstring name;
    HANDLE handle;
  };

  // The full path of the directory `path` below the top, each directory on its way held;
  // none when one of them is missing, is no directory or is a reparse point.
  std::optional<std::wstring> reach(std::span<const std::string_view> path) {
    std::wstring dir = base_;
    std::size_t kept = 0;
    for (; kept < path.size() && kept < held_.size(); ++kept) {
      const std::optional<std::wstring> name = entryName(path[kept], codePage_);
      if (!name || *name != held_[kept].name) break;
      dir = joined(dir, *name);
    }
    cut(kept);
    for (std::size_t i = kept; i < path.size(); ++i) {
      const std::optional<std::wstring> name = entryName(path[i], codePage_);
      if (!name) return std::nullopt;
      dir = joined(dir, *name);
      HANDLE handle = CreateFileW(
          dir.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(handle, &info) || !isPlainDirectory(info.dwFileAttributes)) {
        CloseHandle(handle);
        return std::nullopt;
      }
      held_.push_back({*name, handle});
    }
    return dir;
  }

  // Lets go of the held directories from the `kept`th on.
  void cut(std::size_t kept) {
    while (held_.size() > kept) {
      CloseHandle(held_.back().handle);
      held_.pop_back();
    }
  }

  HANDLE top_;         // the top, held the same way
  std::wstring base_;  // its full path
  UINT codePage_;      // what names are spelt in
  std::vector<Held> held_;
};

}  // namespace

std::unique_ptr<SourceTree> openSourceTree(const std::wstring& path, UINT codePage) {
  if (path.empty()) throw Failure(ErrorNumber::BadFileNameOrNumber, Site::TreeRead);
  HANDLE top = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (top == INVALID_HANDLE_VALUE) throw hostFailure(Site::TreeRead, ErrorNumber::PathNotFound);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(top, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(top);
    throw Failure(ErrorNumber::PathNotFound, Site::TreeRead, ERROR_DIRECTORY);
  }
  // Where a link at the top leads: the paths below go straight to the directory held.
  std::wstring base = path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD units = GetFinalPathNameByHandleW(top, final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (units >= final.size()) {
    final.resize(units);
    units = GetFinalPathNameByHandleW(top, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (units > 0 && units < final.size()) base = final.substr(0, units);
  return std::make_unique<Win32SourceTree>(top, std::move(base), codePage);
}

}  // namespace morvik::win32
