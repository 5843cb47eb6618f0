#pragma once

#include <memory>

#include "host/host_files.h"
#include "host/win32/names_code_page.h"
#include "host/win32/unfinished_files.h"
#include "host/win32/working_tree.h"

namespace morvik::win32 {

/// The host files of a Windows host, recording the replacements they have not finished in
/// `unfinished`, a repack's tree and new file spelt through `names`; `tree`, `unfinished` and
/// `names` must outlive them. Each new run (enterOutputDirectory and leaveOutputDirectory)
/// removes what is unfinished, starts `tree`, which the output files and the directory steps
/// share, afresh and takes names in the ANSI code page again.
std::unique_ptr<HostFiles> makeHostFiles(WorkingTree& tree, UnfinishedFiles& unfinished,
                                         NamesCodePage& names);

}  // namespace morvik::win32
