#pragma once

#include <memory>

#include "host/file_system.h"
#include "host/names_code_page_win32.h"
#include "host/unfinished_files_win32.h"
#include "host/working_tree_win32.h"

namespace morvik::win32 {

/// The file services of a Windows host, from the current directory that `tree` keeps,
/// output-side names spelt through `names`, recording the files they have not finished in
/// `unfinished`; all three must outlive them. Each new run (FileSystem::enterOutputDirectory
/// and leaveOutputDirectory) removes what is unfinished, starts `tree` afresh and takes names
/// in the ANSI code page again.
std::unique_ptr<FileSystem> makeFileSystem(WorkingTree& tree, UnfinishedFiles& unfinished,
                                           NamesCodePage& names);

}  // namespace morvik::win32
