#pragma once

#include <memory>

#include "host/host_files.h"
#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/posix/working_tree.h"

namespace morvik::posix {

/// Called, where set, between the making of the directory that HostFiles::
/// enterOutputDirectory enters and its opening: the moment at which someone else may put a
/// link or a directory of their own in its place. Unset in the program; tests set it to do so.
inline void (*outputDirectoryMade)() = nullptr;

/// The host files of a POSIX host, recording the replacements they have not finished in
/// `unfinished`, writing them through `calls`; all three must outlive them. Each new run
/// (enterOutputDirectory and leaveOutputDirectory) removes what is unfinished and starts `tree`,
/// which the output files and the directory steps share, afresh.
std::unique_ptr<HostFiles> makeHostFiles(const SystemCalls& calls, WorkingTree& tree,
                                         UnfinishedFiles& unfinished);

}  // namespace morvik::posix
