#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/source_tree.h"

namespace morvik::win32 {

/// The tree whose top is the directory at the full path `path` (in the \\?\ form, which the
/// wide functions take as it stands); a link or a junction at `path` itself is followed. Its
/// names are spelt in `codePage` (CP_ACP or CP_UTF8), as the file services take them. Throws
/// Failure at Site::TreeRead when it cannot be opened as a directory.
std::unique_ptr<SourceTree> openSourceTree(const std::wstring& path, UINT codePage);

}  // namespace morvik::win32
