#pragma once

#include <memory>

#include "host/console_device.h"
#include "host/posix/unfinished_files.h"

namespace morvik::posix {

/// Standard output through the C library, standard error, and keys through the terminal. A
/// status line shown is recorded in `unfinished`, so that a signal that ends the run erases
/// it, and a whole write is one step of it; `unfinished` must outlive the console.
std::unique_ptr<ConsoleDevice> makeConsole(UnfinishedFiles& unfinished);

}  // namespace morvik::posix
