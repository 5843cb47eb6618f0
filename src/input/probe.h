#pragma once

#include <optional>
#include <string>

#include "host/failure.h"
#include "host/file_system.h"

namespace morvik {

/// Opens `inputName` for reading and closes it at once: none when that worked, otherwise why
/// it did not. The only place where a failure is caught.
std::optional<Failure> probeInput(const std::string& inputName, FileSystem& files);

}  // namespace morvik
