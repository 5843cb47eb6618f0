#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"

namespace morvik {

/// The name under which the input is opened, from the argument text: one double quote at each
/// end goes, and where the host keeps a short name for the file, that name is taken. Nothing
/// when the name holds a drive letter or a path (":" or "\"), which the caller refuses.
std::optional<std::string> resolveInputName(std::string_view givenName, HostFiles& files);

/// The name under which option mode opens the input `path`: the path as given when that opens,
/// else the name that a look-up ignoring letter case finds, as in plain mode. Nothing when
/// neither opens.
std::optional<std::string> findOptionInput(const std::string& path, HostFiles& files);

}  // namespace morvik
