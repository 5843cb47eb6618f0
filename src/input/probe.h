#pragma once

#include <optional>
#include <string>

#include "host/failure.h"
#include "host/host_files.h"

namespace morvik {

/// Opens `inputName` for reading and closes it at once: none when that worked, otherwise why
/// it did not: a failure of the open is caught here and given back, where the run goes on.
std::optional<Failure> probeInput(const std::string& inputName, HostFiles& files);

}  // namespace morvik
