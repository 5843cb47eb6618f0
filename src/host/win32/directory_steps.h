#pragma once

#include <memory>

#include "host/directory_steps.h"
#include "host/win32/names_code_page.h"
#include "host/win32/unfinished_files.h"
#include "host/win32/working_tree.h"

namespace morvik::win32 {

/// The steps of a Windows host, from the current directory that `tree` keeps, names spelt
/// through `names`, a temp file moved into place dropped from `unfinished`; all three must
/// outlive them.
std::unique_ptr<DirectorySteps> makeDirectorySteps(WorkingTree& tree, UnfinishedFiles& unfinished,
                                                   const NamesCodePage& names);

}  // namespace morvik::win32
