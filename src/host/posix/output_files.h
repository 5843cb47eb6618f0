#pragma once

#include <memory>

#include "host/output_files.h"
#include "host/posix/background.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"

namespace morvik::posix {

/// The output files of a POSIX host, from the current directory that `tree` keeps, recording
/// the files they have not finished in `unfinished`, with the files they replace let go of in
/// `background`, writing through `calls`; all must outlive them.
std::unique_ptr<OutputFiles> makeOutputFiles(const SystemCalls& calls, WorkingTree& tree,
                                             UnfinishedFiles& unfinished, Background& background);

}  // namespace morvik::posix
