#pragma once

#include <memory>

#include "host/file_system.h"
#include "host/unfinished_files_posix.h"
#include "host/working_tree_posix.h"

namespace morvik::posix {

/// Called, where set, between the making of the directory that FileSystem::
/// enterOutputDirectory enters and its opening: the moment at which someone else may put a
/// link or a directory of their own in its place. Unset in the program; tests set it to do so.
inline void (*outputDirectoryMade)() = nullptr;

/// The file services of a POSIX host, from the current directory that `tree` keeps, recording
/// the files they have not finished in `unfinished`; both must outlive them. Each new run
/// (FileSystem::enterOutputDirectory and leaveOutputDirectory) removes what is unfinished and
/// starts `tree` afresh.
std::unique_ptr<FileSystem> makeFileSystem(WorkingTree& tree, UnfinishedFiles& unfinished);

}  // namespace morvik::posix
