#pragma once

#include <memory>

#include "host/directory_steps.h"
#include "host/names_code_page_win32.h"
#include "host/unfinished_files_win32.h"
#include "host/working_tree_win32.h"

namespace morvik::win32 {

/// The steps of a Windows host, from the current directory that `tree` keeps, names spelt
/// through `names`, a temp file moved into place dropped from `unfinished`; all three must
/// outlive them.
std::unique_ptr<DirectorySteps> makeDirectorySteps(WorkingTree& tree, UnfinishedFiles& unfinished,
                                                   const NamesCodePage& names);

}  // namespace morvik::win32
