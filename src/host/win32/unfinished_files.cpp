/*
 * Keeps the recorded paths behind one lock, which the run's calls and the console handler's endRun
 * both take. Once endRun has set ending_, add deletes a path instead of recording it, until reset
 * turns recording back on.
 */
#include "host/win32/unfinished_files.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace morvik::win32 {

void UnfinishedFiles::add(std::wstring path) {
  std::lock_guard<std::mutex> hold(lock_);
  // Made after the control handler cleaned up, while the process is being ended: it goes too.
  if (ending_) {
    DeleteFileW(path.c_str());
    return;
  }
  paths_.push_back(std::move(path));
}

void UnfinishedFiles::drop(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = std::find(paths_.begin(), paths_.end(), path);
  // A path that is not here is ignored, as when endRun has already cleared the list.
  if (found != paths_.end()) paths_.erase(found);
}

void UnfinishedFiles::eraseOnEnd(std::string bytes) {
  std::lock_guard<std::mutex> hold(lock_);
  erase_ = std::move(bytes);
}

void UnfinishedFiles::endRun() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!erase_.empty()) {
    DWORD written = 0;
    ::WriteFile(GetStdHandle(STD_ERROR_HANDLE), erase_.data(), static_cast<DWORD>(erase_.size()),
                &written, nullptr);
    erase_.clear();
  }
  ending_ = true;
  for (const std::wstring& path : paths_) DeleteFileW(path.c_str());
  paths_.clear();
}

void UnfinishedFiles::removeAll() {
  std::lock_guard<std::mutex> hold(lock_);
  for (const std::wstring& path : paths_) DeleteFileW(path.c_str());
  paths_.clear();
}

void UnfinishedFiles::reset() {
  // removeAll takes and releases the lock itself, and std::mutex is not recursive, so the lock is
  // taken only afterwards.
  removeAll();
  std::lock_guard<std::mutex> hold(lock_);
  ending_ = false;
}

}  // namespace morvik::win32
