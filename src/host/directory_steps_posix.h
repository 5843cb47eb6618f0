#pragma once

#include <memory>

#include "host/directory_steps.h"
#include "host/unfinished_files_posix.h"
#include "host/working_tree_posix.h"

namespace morvik::posix {

/// The steps of a POSIX host, from the current directory that `tree` keeps, recording the
/// copies they have not finished in `unfinished`; both must outlive them.
std::unique_ptr<DirectorySteps> makeDirectorySteps(WorkingTree& tree, UnfinishedFiles& unfinished);

}  // namespace morvik::posix
