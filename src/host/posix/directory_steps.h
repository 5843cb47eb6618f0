#pragma once

#include <memory>

#include "host/directory_steps.h"
#include "host/posix/background.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"

namespace morvik::posix {

/// The steps of a POSIX host, from the current directory that `tree` keeps, recording the
/// copies they have not finished in `unfinished`, with the files they replace let go of in
/// `background`, writing through `calls`; all must outlive them.
std::unique_ptr<DirectorySteps> makeDirectorySteps(const SystemCalls& calls, WorkingTree& tree,
                                                   UnfinishedFiles& unfinished,
                                                   Background& background);

}  // namespace morvik::posix
