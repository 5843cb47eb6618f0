#pragma once

#include <memory>

#include "host/console_device.h"
#include "host/names_code_page_win32.h"
#include "host/unfinished_files_win32.h"

namespace morvik::win32 {

/// Standard output through the C library in binary mode, or through the console's wide output
/// once `names` takes UTF-8 names, standard error, and keys through the console. A status line
/// shown is recorded in `unfinished`, so that the console's control handler erases it. Both
/// must outlive the console.
std::unique_ptr<ConsoleDevice> makeConsole(UnfinishedFiles& unfinished,
                                           const NamesCodePage& names);

}  // namespace morvik::win32
