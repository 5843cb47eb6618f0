#pragma once

#include <string_view>

#include "output/output_tree.h"

namespace morvik {

/// Makes directory `name` in the current directory unless one exists.
void makeDirectory(OutputTree& out, std::string_view name);

/// Makes every directory of `path` ("outputDir\directoryPart"), relative to the start
/// directory, which must be current and is current again on return, whatever failed. Nothing
/// is issued when the directory part is not placeable.
void createDirectoryPath(OutputTree& out, std::string_view path);

}  // namespace morvik
