#include "host/working_tree_win32.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "host/utf16_win32.h"
#include "names/parts.h"
#include "names/placeable.h"

namespace morvik::win32 {
namespace {

UINT namesCodePage = CP_ACP;

std::wstring fullPath(const std::string& name) {
  std::wstring wide = wideName(name);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  return full;
}

}  // namespace

void takeUtf8Names() { namesCodePage = CP_UTF8; }

bool utf8Names() { return namesCodePage == CP_UTF8; }

std::wstring wideName(std::string_view name) {
  std::wstring wide = widen(name, namesCodePage);
  // Beyond MAX_PATH (less the room CreateDirectory keeps for a file name) the wide functions
  // take a full path behind \\?\, which they pass on to the file system as it stands.
  constexpr DWORD kShortPath = MAX_PATH - 12;
  if (wide.empty() || wide.starts_with(L"\\\\?\\")) return wide;
  DWORD units = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (units == 0 || units < kShortPath) return wide;
  std::wstring full(units, L'\0');
  units = GetFullPathNameW(wide.c_str(), units, full.data(), nullptr);
  full.resize(units);
  // A current directory reached that way gives full paths in that form already.
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

WorkingTree& WorkingTree::instance() {
  static WorkingTree tree;
  return tree;
}

void WorkingTree::holdTop(const std::string& name) {
  if (!held_.empty()) return;  // a run has one output directory, made once per directory part
  HANDLE handle = CreateFileW(wideName(name).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) held_.push_back(handle);
}

void WorkingTree::reset() {
  removeUnfinished();
  for (void* handle : held_) CloseHandle(handle);
  held_.clear();
  ending_ = false;
  namesCodePage = CP_ACP;
  left_.clear();
}

Standing WorkingTree::directoriesOf(const std::string& name) const {
  bool below = belowOutput();
  for (const Part& part : partsOf(name)) {
    if (part.last) break;  // what the directories lead to
    DWORD attributes = GetFileAttributesW(wideName(part.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Standing::NoDirectory;
    }
    if (below && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return Standing::LinkInTheWay;
    below = true;
  }
  return Standing::Found;
}

bool WorkingTree::enter(const std::string& name) {
  if (directoriesOf(name + "\\") != Standing::Found || namesWindowsDevice(name)) return false;
  // The directory left is kept in full, in UTF-16, so that any start directory is found
  // again, whatever the code page can spell.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring here(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, here.data());
  if (length == 0 || length >= size) return false;
  here.resize(length);
  if (!SetCurrentDirectoryW(wideName(name).c_str())) return false;
  left_.push_back(std::move(here));
  return true;
}

bool WorkingTree::leave() {
  if (left_.empty()) return false;
  std::wstring back = std::move(left_.back());
  left_.pop_back();
  return SetCurrentDirectoryW(back.c_str());
}

void WorkingTree::addUnfinished(const std::string& name) { addUnfinishedPath(fullPath(name)); }

void WorkingTree::dropUnfinished(const std::string& name) { dropUnfinishedPath(fullPath(name)); }

void WorkingTree::addUnfinishedPath(std::wstring path) {
  std::lock_guard<std::mutex> hold(lock_);
  // Made after the control handler cleaned up, while the process is being ended: it goes too.
  if (ending_) {
    DeleteFileW(path.c_str());
    return;
  }
  unfinished_.push_back(std::move(path));
}

void WorkingTree::dropUnfinishedPath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = std::find(unfinished_.begin(), unfinished_.end(), path);
  if (found != unfinished_.end()) unfinished_.erase(found);
}

void WorkingTree::eraseOnEnd(std::string bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  erase_ = std::move(bytes);
}

void WorkingTree::endRun() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!erase_.empty()) {
    DWORD written = 0;
    ::WriteFile(GetStdHandle(STD_ERROR_HANDLE), erase_.data(), static_cast<DWORD>(erase_.size()),
              &written, nullptr);
    erase_.clear();
  }
  ending_ = true;
  for (const std::wstring& path : unfinished_) DeleteFileW(path.c_str());
  unfinished_.clear();
}

void WorkingTree::removeUnfinished() {
  std::lock_guard<std::mutex> hold(lock_);
  for (const std::wstring& path : unfinished_) DeleteFileW(path.c_str());
  unfinished_.clear();
}

}  // namespace morvik::win32
