#pragma once

#include <string_view>

#include "output/output_tree.h"
#include "output/temp_file.h"

namespace morvik {

/// Moves the closed temp file over whatever stands at `placed` (the entry's path below the
/// output directory, as spelt there) through the enter-output, copy and parent lines: the start
/// directory is current before and after. Returns whether the entry was placed; when it was
/// not, the temp file is removed.
bool placeFromTemp(OutputTree& out, TempFile& temp, std::string_view placed);

}  // namespace morvik
