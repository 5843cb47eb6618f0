#pragma once

#include <cstdint>

#include "archive/input_file.h"
#include "host/file_system.h"

namespace morvik {

/// Consumes the entry's `dataLength` bytes from `input`. With a `destination`, appends them to
/// it exactly as they are stored, zero bytes where the input ends first; a negative length
/// moves nothing. Without one, steps over them, never past the end of the input.
///
/// The stored format moves data in a ladder of chunks (runs of 10000 bytes, then the
/// thousands, hundreds, tens and units digits of the rest, each through a buffer of its size).
/// That ladder yields exactly the entry's bytes in order, so they move here as one block,
/// which the host may copy without passing it through the program.
void copyEntryData(InputFile& input, int32_t dataLength, WriteFile* destination);

}  // namespace morvik
