#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/directory_steps.h"
#include "host/file_system.h"
#include "names/name_codec.h"
#include "names/name_limits.h"

namespace morvik {

/// Everything the program asks of the operating system. Tests hand in their own.
struct Host {
  ConsoleDevice& console;
  FileSystem& files;
  DirectorySteps& steps;  // what the command lines come down to
};

/// The services of the machine the program runs on, set up for a run: the current directory
/// of the file services and the directory steps is the process's, and nothing is unfinished.
Host realHost();

/// What followed the program's name on its command line.
struct Invocation {
  /// On Windows the raw text, so that quotes stay as typed; elsewhere the arguments joined by
  /// single blanks.
  std::string tail;
  /// The arguments as the host passed them; none on Windows, where they are split from `tail`.
  std::optional<std::vector<std::string>> arguments;
};

Invocation hostInvocation(int argc, char** argv);

/// From now on stored names reach the file services and the directory steps as UTF-8 text, and
/// `name` (the output directory, derived from what the user typed) is respelt to match. POSIX
/// names are bytes already; Windows then reads output-side names as UTF-8 rather than in its
/// ANSI code page.
std::string takeUtf8Names(std::string_view name);
/// The same for several names at once, each respelt.
std::vector<std::string> takeUtf8Names(const std::vector<std::string>& names);

/// The codec for a --charset name (see codePageOf), reading through this host's converter;
/// null for a name it does not know, or a code page the host cannot convert.
std::unique_ptr<NameCodec> nameCodecFor(std::string_view charset);

/// How stored names reach this host when no charset is asked for: decoded from Windows-1252
/// to UTF-8 on POSIX hosts; on Windows kept as they are, bytes in the system's ANSI code page.
std::unique_ptr<NameCodec> defaultNameCodec();

/// The line end of text meant for this host's tools (option mode): "\n", or CR LF on Windows.
extern const std::string_view kHostLineEnd;

/// What separates the parts of a path on this host: "/", or "\\" on Windows.
extern const char kHostSeparator;

/// Whether this host takes file names that differ only in letter case for one name: true on
/// Windows; on POSIX each file system decides, and most keep them apart.
extern const bool kHostIgnoresCase;

/// Whether this host drops the dots and blanks at the end of a name that it is given to make,
/// as Windows does: "title." is made as "title".
extern const bool kHostTrimsNames;

/// The host's own text for one of its error codes (a Failure's detail): strerror's on POSIX,
/// FormatMessage's on Windows, without a final full stop or line end.
std::string hostErrorText(unsigned code);

/// How long a name may be on this host: NAME_MAX bytes a part on POSIX, where a path of any
/// length is reached from directory to directory; 255 UTF-16 units a part and 32,767 a path
/// on Windows.
NameLimits hostNameLimits();

}  // namespace morvik
