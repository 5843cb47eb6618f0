#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace morvik {

/// The name under which the input is opened, from the argument text: one double quote at each
/// end goes, and when a search of the current directory, ignoring letter case, finds the file
/// spelled otherwise, its name on disk is taken. Nothing when the name holds a drive letter or
/// a path (":" or "\"), which the caller refuses.
std::optional<std::string> resolveInputName(std::string_view givenName, FileSystem& files);

}  // namespace morvik
