#pragma once

#include <memory>

#include "host/names_code_page_win32.h"
#include "host/output_files.h"
#include "host/unfinished_files_win32.h"
#include "host/working_tree_win32.h"

namespace morvik::win32 {

/// The output files of a Windows host, from the current directory that `tree` keeps, names
/// spelt through `names`, recording the files they have not finished in `unfinished`; all
/// three must outlive them.
std::unique_ptr<OutputFiles> makeOutputFiles(WorkingTree& tree, UnfinishedFiles& unfinished,
                                             NamesCodePage& names);

}  // namespace morvik::win32
