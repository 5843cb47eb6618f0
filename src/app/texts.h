#pragma once

#include <string>
#include <string_view>

#include "app/console.h"
#include "host/failure.h"
#include "version.h"

namespace morvik {

// The console texts that frame a run.

inline constexpr std::string_view kTitleLine =
    "MORVIK " MORVIK_VERSION_SHORT
    " - lists and extracts the files inside DarkBasic classic "
    "executables";

/// A name as the console shows it: every byte below 32, and 127, becomes "?", and so does
/// each C1 control (U+0080 to U+009F, which some terminals act on) of UTF-8 text, so that no
/// stored name can end a report line or start an escape sequence of the terminal.
std::string visibleName(std::string_view name);

/// Option mode's cause for an input without appended DarkBasic data.
inline constexpr std::string_view kNotDarkBasic = "not an executable with DarkBasic classic data";

/// The title line and the rule line, first in every run.
void printBanner(Console& console);
/// The three lines shown when no name is given.
void printUsage(Console& console);
/// The refusal of a name that holds a drive letter or a path.
void reportDriveOrPath(Console& console, std::string_view givenName);
/// `name` - file not found
void reportNotFound(Console& console, std::string_view name);
/// `name` - not created by DarkBasic
void reportRejected(Console& console, std::string_view name);

/// The failure report's message for an error number; "Unprintable error" for one without.
std::string_view messageFor(ErrorNumber number);
/// Where the failure happened, as the report shows it: the step and the host's own error
/// code, each as four upper-case hexadecimal digits ("0402:001C"); a cause that has no code
/// shows FFFF (not a regular file) or FFFE (a directory).
std::string failureAddress(const Failure& failure);
/// The failure report; in the DOS form (`waitForKey`), with its key wait on an interactive
/// console.
void reportFailure(Console& console, const Failure& failure, bool waitForKey = true);

}  // namespace morvik
