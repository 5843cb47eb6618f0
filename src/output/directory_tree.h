#pragma once

#include <span>

#include "output/command_line.h"
#include "output/output_tree.h"

namespace morvik {

/// Makes the output directory and below it each of `directories`, outermost first, through the
/// command lines: from the start directory, which must be current and is current again on
/// return, whatever failed. Each directory is made and entered but for the last, which is made
/// only; a directory that cannot be entered ends the descent there, with no parent line for
/// it, so the lines never climb above where they began.
void createDirectoryPath(OutputTree& out, std::span<const LineName> directories);

}  // namespace morvik
