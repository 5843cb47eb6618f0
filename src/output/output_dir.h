#pragma once

#include <string>
#include <string_view>

namespace morvik {

/// The output directory for the input `inputName`, in the current directory: the input's own
/// name, after its last "/" or "\\", up to its last ".", then ".dir". On POSIX a "\\" can
/// stand in a file's name, but in the output directory's it would part the program's names.
std::string outputDirFor(std::string_view inputName);

}  // namespace morvik
