#include "host/win32/working_tree.h"

#include <windows.h>

#include <utility>

#include "names/parts.h"
#include "names/placeable.h"

namespace morvik::win32 {

WorkingTree::~WorkingTree() { reset(); }

void WorkingTree::holdTop(const std::string& name) {
  if (!held_.empty()) return;  // a run has one output directory, made once per directory part
  HANDLE handle = CreateFileW(names_.wide(name).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) held_.push_back(handle);
}

void WorkingTree::reset() {
  for (void* handle : held_) CloseHandle(handle);
  held_.clear();
  left_.clear();
}

Standing WorkingTree::directoriesOf(const std::string& name) const {
  bool below = belowOutput();
  for (const Part& part : partsOf(name)) {
    if (part.last) break;  // what the directories lead to
    DWORD attributes = GetFileAttributesW(names_.wide(part.path).c_str());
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
  if (!SetCurrentDirectoryW(names_.wide(name).c_str())) return false;
  left_.push_back(std::move(here));
  return true;
}

bool WorkingTree::leave() {
  if (left_.empty()) return false;
  std::wstring back = std::move(left_.back());
  left_.pop_back();
  return SetCurrentDirectoryW(back.c_str());
}

}  // namespace morvik::win32
