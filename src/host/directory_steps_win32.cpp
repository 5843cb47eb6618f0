/*
 * Carries out the directory steps with the wide Windows calls. The object has no state of its own:
 * the current directory, the held output directory and the unfinished files belong to the one
 * WorkingTree that all steps share. Making and copying first let the tree check the directories on
 * the name's way, and only then touch the disk.
 */
#include <windows.h>

#include <string>

#include "host/directory_steps.h"
#include "host/host_error_win32.h"
#include "host/working_tree_win32.h"
#include "names/placeable.h"

namespace morvik {
namespace {

using win32::WorkingTree;

class Win32Steps final : public DirectorySteps {
 public:
  bool makeDirectory(const std::string& name) override {
    WorkingTree& tree = WorkingTree::instance();
    if (tree.directoriesOf(name) != Standing::Found || namesWindowsDevice(name)) return false;
    const std::wstring wide = win32::wideName(name);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // The output directory itself may be a junction of the user's; nothing below it may.
      if (tree.belowOutput() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      DWORD error = GetLastError();
      // A full disk leaves as a Failure; other errors become false, so the caller cannot tell them
      // apart.
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        throw hostFailure(Site::Interpreter, ErrorNumber::DiskFull);
      }
      return false;
    }
    // Reached for a directory that already stood there as well as for one just made.
    if (!tree.belowOutput()) tree.holdTop(name);
    return true;
  }

  bool enter(const std::string& name) override { return WorkingTree::instance().enter(name); }

  bool leave() override { return WorkingTree::instance().leave(); }

  bool copy(const std::string& source, const std::string& target) override {
    WorkingTree& tree = WorkingTree::instance();
    if (tree.directoriesOf(target) != Standing::Found || namesWindowsDevice(target)) {
      return false;
    }
    const std::wstring to = win32::wideName(target);
    DWORD attributes = GetFileAttributesW(to.c_str());
    // A plain directory (0x10) is refused here; one that is also a reparse point (0x410) goes on
    // to the move, whose result decides.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return false;
    }
    // A move replaces the name, a link included, without writing through it; across volumes
    // Windows copies and then deletes the source.
    if (!MoveFileExW(win32::wideName(source).c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
    // Dropped only once the move has succeeded, so a source left behind by a failure stays on
    // record as unfinished.
    tree.dropUnfinished(source);
    return true;
  }
};

}  // namespace

DirectorySteps& hostDirectorySteps() {
  static Win32Steps steps;
  return steps;
}

}  // namespace morvik
