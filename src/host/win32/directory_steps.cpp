#include "host/win32/directory_steps.h"

#include <windows.h>

#include <string>

#include "host/win32/host_error.h"
#include "names/placeable.h"

namespace morvik {
namespace {

using win32::NamesCodePage;
using win32::UnfinishedFiles;
using win32::WorkingTree;

/// The steps, from the current directory that the host's working tree keeps. Owns nothing;
/// throws as DirectorySteps says.
class Win32Steps final : public DirectorySteps {
 public:
  Win32Steps(WorkingTree& tree, UnfinishedFiles& unfinished, const NamesCodePage& names)
      : tree_(tree), unfinished_(unfinished), names_(names) {}

  bool makeDirectory(const std::string& name) override {
    if (tree_.directoriesOf(name) != Standing::Found || namesWindowsDevice(name)) return false;
    const std::wstring wide = names_.wide(name);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // The output directory itself may be a junction of the user's; nothing below it may.
      if (tree_.belowOutput() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        throw hostFailure(Site::Interpreter, ErrorNumber::DiskFull);
      }
      return false;
    }
    if (!tree_.belowOutput()) tree_.holdTop(name);
    return true;
  }

  bool enter(const std::string& name) override { return tree_.enter(name); }

  bool leave() override { return tree_.leave(); }

  bool copy(const std::string& source, const std::string& target) override {
    if (tree_.directoriesOf(target) != Standing::Found || namesWindowsDevice(target)) {
      return false;
    }
    const std::wstring to = names_.wide(target);
    DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return false;
    }
    // A move replaces the name, a link included, without writing through it; across volumes
    // Windows copies and then deletes the source.
    if (!MoveFileExW(names_.wide(source).c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
    unfinished_.drop(names_.fullPath(source));
    return true;
  }

 private:
  WorkingTree& tree_;
  UnfinishedFiles& unfinished_;
  const NamesCodePage& names_;
};

}  // namespace

std::unique_ptr<DirectorySteps> win32::makeDirectorySteps(WorkingTree& tree,
                                                          UnfinishedFiles& unfinished,
                                                          const NamesCodePage& names) {
  return std::make_unique<Win32Steps>(tree, unfinished, names);
}

}  // namespace morvik
