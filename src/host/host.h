#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_device.h"
#include "host/directory_steps.h"
#include "host/host_files.h"
#include "host/host_traits.h"
#include "host/name_spelling.h"
#include "host/output_files.h"
#include "names/name_codec.h"
#include "names/name_limits.h"

namespace morvik {

/// Everything the program asks of the operating system. Tests hand in their own. It owns
/// nothing: the services belong to whoever built it (a RealHost, or a test).
struct Host {
  ConsoleDevice& console;
  HostFiles& files;          // by the host's paths, from the start directory
  OutputFiles& outputFiles;  // below the output directory, by the program's names
  DirectorySteps& steps;     // what the command lines come down to
  HostTraits traits;         // the rules of its names and lines
  /// Where the services can be told to take UTF-8 names (Windows); none where names are bytes
  /// in whatever code page, as on POSIX and in the stand-ins of tests.
  NameSpelling* spelling = nullptr;

  /// From now until the run ends (HostFiles::leaveOutputDirectory), stored names reach the
  /// file services and the directory steps as UTF-8 text, and `name` (the output directory,
  /// derived from what the user typed) is respelt to match. POSIX names are bytes already;
  /// Windows then reads output-side names as UTF-8 rather than in its ANSI code page. Throws
  /// nothing.
  std::string takeUtf8Names(std::string_view name) const {
    return takeUtf8Names(std::vector<std::string>{std::string(name)}).front();
  }
  /// The same for several names at once, each respelt.
  std::vector<std::string> takeUtf8Names(const std::vector<std::string>& names) const {
    return spelling != nullptr ? spelling->takeUtf8(names) : names;
  }
};

/// The machine the program runs on, as one object. It owns its services and everything they
/// share: the directories held open for the current directory and the output tree, the files a
/// run has made and not finished, how names are spelt for the host, and the rules of its names
/// (traits). While it lives, a signal that ends the run (SIGINT, SIGTERM, SIGHUP; on Windows
/// the console's Ctrl+C, Ctrl+Break or close) erases its status line and removes its
/// unfinished files; when it goes, it removes what is still unfinished and lets go of every
/// directory it held. Throws nothing.
class RealHost {
 public:
  virtual ~RealHost() = default;
  /// Its services, for as long as it lives.
  virtual const Host& host() const = 0;
};

/// Builds the host of this machine for a run: the current directory of its file services and
/// its directory steps is the process's, nothing is unfinished, and names reach the services
/// in the host's own spelling. A signal that ends the run cleans up after the host built last,
/// while it lives. Throws nothing.
std::unique_ptr<RealHost> realHost();

/// What followed the program's name on its command line.
struct Invocation {
  /// On Windows the raw text, so that quotes stay as typed; elsewhere the arguments joined by
  /// single blanks.
  std::string tail;
  /// The arguments as the host passed them; none on Windows, where they are split from `tail`.
  std::optional<std::vector<std::string>> arguments;
};

Invocation hostInvocation(int argc, char** argv);

/// The codec for a --charset name (see codePageOf), reading through this host's converter;
/// null for a name it does not know, or a code page the host cannot convert.
std::unique_ptr<NameCodec> nameCodecFor(std::string_view charset);

/// How stored names reach this host when no charset is asked for: decoded from Windows-1252
/// to UTF-8 on POSIX hosts; on Windows kept as they are, bytes in the system's ANSI code page.
std::unique_ptr<NameCodec> defaultNameCodec();

/// The --charset name of the code page that stored names are read in when none is asked for.
std::string defaultCharsetName();

/// What reads as text the names that reach this host as bytes, when no charset is asked for:
/// on Windows, its ANSI code page's codec; none on POSIX hosts, which are given decoded names.
std::unique_ptr<NameCodec> hostTextCodec();

/// The host's own text for one of its error codes (a Failure's detail): strerror's on POSIX,
/// FormatMessage's on Windows, without a final full stop or line end.
std::string hostErrorText(unsigned code);

}  // namespace morvik
