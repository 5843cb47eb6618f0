#pragma once

#include <memory>

#include "host/console_device.h"
#include "host/win32/unfinished_files.h"

namespace morvik::win32 {

/// Standard output and standard error: through the console's wide output where they are a
/// console, the text read in the run's spelling (ConsoleDevice::spellText), else the bytes as
/// they are, standard output through the C library in binary mode; keys through the console. A
/// status line shown is recorded in `unfinished`, so that the console's control handler erases
/// it; it must outlive the console.
std::unique_ptr<ConsoleDevice> makeConsole(UnfinishedFiles& unfinished);

}  // namespace morvik::win32
