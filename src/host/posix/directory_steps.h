#pragma once

#include <memory>

#include "host/background_posix.h"
#include "host/directory_steps.h"
#include "host/system_calls_posix.h"
#include "host/unfinished_files_posix.h"
#include "host/working_tree_posix.h"

namespace morvik::posix {

/// The steps of a POSIX host, from the current directory that `tree` keeps, recording the
/// copies they have not finished in `unfinished`, with the files they replace let go of in
/// `background`, writing through `calls`; all must outlive them.
std::unique_ptr<DirectorySteps> makeDirectorySteps(const SystemCalls& calls, WorkingTree& tree,
                                                   UnfinishedFiles& unfinished,
                                                   Background& background);

}  // namespace morvik::posix
