#pragma once

#include <cstdint>
#include <string>

#include "host/file_system.h"

namespace morvik {

/// Opens `inputName` for reading and closes it at once. Returns 0 when that worked, otherwise
/// the error number of the failure report's table. The only place where a failure is caught.
int16_t probeInput(const std::string& inputName, FileSystem& files);

}  // namespace morvik
