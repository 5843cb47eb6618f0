#include <windows.h>

#include <string>
#include <vector>

#include "host/builtin_interpreter.h"

namespace morvik {
namespace {

// Whether two names denote one file, as hard links of each other do.
bool sameFile(const std::string& a, const std::string& b) {
  auto identify = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return identify(a, first) && identify(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

class Win32Interpreter final : public BuiltinInterpreter {
 private:
  bool makeDirectory(const std::string& name) override {
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return true;
    }
    return CreateDirectoryA(name.c_str(), nullptr);
  }

  bool enter(const std::string& name) override {
    // The directory left is kept in full, in UTF-16, so that any start directory is found
    // again, whatever the code page can spell.
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring here(size, L'\0');
    DWORD length = GetCurrentDirectoryW(size, here.data());
    if (length == 0 || length >= size) return false;
    here.resize(length);
    if (!SetCurrentDirectoryA(name.c_str())) return false;
    left_.push_back(std::move(here));
    return true;
  }

  bool leave() override {
    if (left_.empty()) return false;
    std::wstring back = std::move(left_.back());
    left_.pop_back();
    return SetCurrentDirectoryW(back.c_str());
  }

  bool copy(const std::string& source, const std::string& target) override {
    // The program copies only its temp file, which it has closed for good and deletes right
    // after: a new target can take the same bytes as a second name, without copying them.
    if (CreateHardLinkA(target.c_str(), source.c_str(), nullptr)) return true;
    // Already one file under two names: copying would empty the source.
    if (sameFile(source, target)) return true;
    if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return true;
    // A half-written copy is no copy: leave no file that looks extracted.
    DeleteFileA(target.c_str());
    return false;
  }

  std::vector<std::wstring> left_;  // the directories each successful "cd" left, innermost last
};

}  // namespace

CommandInterpreter& hostInterpreter() {
  static Win32Interpreter interpreter;
  return interpreter;
}

}  // namespace morvik
