#pragma once

#include <memory>

#include "host/output_files.h"
#include "host/win32/names_code_page.h"
#include "host/win32/unfinished_files.h"
#include "host/win32/working_tree.h"

namespace morvik::win32 {

/// The output files of a Windows host, from the current directory that `tree` keeps, names
/// spelt through `names`, recording the files they have not finished in `unfinished`; all
/// three must outlive them.
std::unique_ptr<OutputFiles> makeOutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished,
                                             NamesCodePage& names);

}  // namespace morvik::win32
