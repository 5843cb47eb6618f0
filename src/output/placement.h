#pragma once

#include <span>
#include <string_view>

#include "output/output_tree.h"

namespace morvik {

// An entry's bytes go to a temp file inside the output directory, which the interpreter then
// copies to the entry's stored name. The temp file is named "tmp.tmp" unless that name is
// taken, as a file or directory in the output directory or as the entry's own name; then the
// first free name of tmp1.tmp, tmp2.tmp, ... serves, so no stored file is ever overwritten by
// a temp file.

/// Creates the temp file for the entry `entryName`. Throws Failure ("Path not found" when the
/// output directory is missing).
void openTempFile(OutputTree& out, std::string_view entryName);

/// Appends bytes to the temp file exactly as they are.
void appendTempFile(OutputTree& out, std::span<const char> bytes);

/// The open temp file itself, for bytes that the host moves in one piece.
WriteFile& tempFile(OutputTree& out);

/// Closes the temp file, has it copied to `entryName` inside the output directory and deletes
/// it; the start directory is current before and after. Returns whether the copy made the file.
bool placeEntry(OutputTree& out, std::string_view entryName);

}  // namespace morvik
