#pragma once

#include <memory>
#include <string>

#include "host/replacement_file.h"

namespace morvik::posix {

/// A replacement for the file `path`, relative to the directory `base` (AT_FDCWD for the
/// current one), its temp file made in the directory that holds `path`. Throws Failure at
/// Site::TempOpen when that directory cannot be opened or the temp file cannot be made there,
/// and with the detail kNotRegularFile, before anything is made, when what stands at `path`
/// is neither a regular file nor a link.
std::unique_ptr<ReplacementFile> createReplacementFile(int base, const std::string& path);

}  // namespace morvik::posix
