#pragma once

#include <memory>
#include <string>

#include "host/source_tree.h"

namespace morvik::posix {

/// The tree whose top is the directory `path`, relative to the directory `base` (AT_FDCWD for
/// the current one); a link at `path` itself is followed. Throws Failure at Site::TreeRead
/// when it cannot be opened as a directory.
std::unique_ptr<SourceTree> openSourceTree(int base, const std::string& path);

}  // namespace morvik::posix
