#pragma once

// Runs the built program in a fresh temporary directory and reads back what it wrote.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvik::sandbox {

namespace fs = std::filesystem;
// Relative path -> bytes. "/" ends a directory; "@" ends a symbolic link, its target the value;
// "|" ends anything else (a named pipe, say), its value empty. No link is followed.
using Tree = std::map<std::string, std::string>;

std::string readFile(const fs::path& path);

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;        // the exit status; -1 when the program did not exit (a signal ended it)
  std::string unstarted;  // why the program could not be started as asked; empty when it ran
};

/// The outcome of a run that could not be started, and why.
Outcome notStarted(std::string why);

/// Whether this host can limit the size of the files a run writes and give it a terminal.
#ifdef _WIN32
inline constexpr bool kFileLimitsAndTerminals = false;
#else
inline constexpr bool kFileLimitsAndTerminals = true;
#endif

/// Whether this host's files can be symbolic links, hard links and named pipes that a test
/// plants, with the POSIX meaning of each.
#ifdef _WIN32
inline constexpr bool kLinksAndPipes = false;
#else
inline constexpr bool kLinksAndPipes = true;
#endif

/// How a run is started. All but the defaults and `standardOutput` are for hosts where
/// kFileLimitsAndTerminals; on others a run asked for more is not started.
struct RunOptions {
  long fileSizeLimit = -1;  // no file the run writes can grow beyond this many bytes
  /// A path to open for standard output instead of the captured file: on Windows an existing
  /// one, such as a named pipe (\\.\pipe\...).
  std::string standardOutput;
  bool unprivileged = false;  // when the tests run as root: as user and group nobody (65534)
  unsigned timeLimit = 0;     // seconds after which the run is killed (SIGALRM); 0 for none
  long stackLimit = -1;       // bytes of stack the program may use
  /// How many files the program may have open at once: its soft and hard limits both, so that
  /// it cannot raise them.
  long openFileLimit = -1;
  /// A soft limit alone, below the hard one the tests run under, which the program may raise.
  long softOpenFileLimit = -1;
  /// Called in the new process just before the program starts; false gives the run up, with
  /// errno saying why.
  std::function<bool()> beforeStart;
};

/// A run of the program that goes on while the test acts on it (where kLinksAndPipes): its
/// standard output is a pipe whose read end the test holds, its standard error is discarded
/// or a terminal of its own. A run still going when this is destroyed is killed.
class Background {
 public:
  Background() = default;
  Background(Background&& other) noexcept;
  Background& operator=(Background&&) = delete;
  ~Background();

  long pid = -1;          // the process; -1 when it was not started, or once it has ended
  int output = -1;        // the read end of the pipe on its standard output
  int terminal = -1;      // the test's side of the terminal on its standard error, if any
  std::string unstarted;  // why it could not be started; empty when it runs
};

/// How a background run ended.
struct Ending {
  int status = -1;  // the exit status; -1 when a signal ended it
  int signal = 0;   // the signal that ended it, or 0
};

/// Waits for `run` to end, closes its pipe and its terminal and says how it ended.
Ending finish(Background& run);

#ifndef _WIN32
/// Whether a background run was stopped at the point a test waited for.
enum class Hold { Held, Missed };

/// Stops `run` (SIGSTOP) as soon as `reached` holds; SIGCONT lets it go on. Missed when the run
/// ended first, or was past that point when the stop took hold; it then goes on.
Hold holdWhen(const Background& run, const std::function<bool()>& reached);

/// The temp file that stands beside `file`, named for it as option mode names its temp files;
/// none when there is none.
std::optional<fs::path> tempBeside(const fs::path& file);

/// Whether the run is writing `file` of `size` bytes: its temp file beside it is there, or the
/// file itself with fewer bytes.
std::function<bool()> writing(const fs::path& file, std::uintmax_t size);

/// What a background run still writes to its pipe `fd`, up to its end.
std::string readToEnd(int fd);

/// What a stopped run has written to its pipe `fd` so far.
std::string readWritten(int fd);
#endif

/// How the program names a file typed in upper case and stored in lower case: a POSIX host
/// keeps no short names and takes the spelling on disk; on Windows the name is a short name
/// already, so the typed one stays.
#ifdef _WIN32
inline constexpr bool kTakesSpellingOnDisk = false;
#else
inline constexpr bool kTakesSpellingOnDisk = true;
#endif

/// A temporary directory: the program runs in `work`, its output is captured beside it.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  fs::path work() const { return root_ / "work"; }
  void write(const std::string& name, const std::string& bytes) const;
  /// Runs the program in `work` with `args` joined by blanks as its command tail, standard
  /// input from the null device, standard output and error captured.
  Outcome run(std::vector<std::string> args, const RunOptions& options = {}) const;
  /// Starts the program in `work` as `run` does, and returns while it runs; with
  /// `errorOnTerminal` its standard error is a terminal of its own (where
  /// kFileLimitsAndTerminals), which shows what it was sent as it was sent.
  Background start(std::vector<std::string> args, bool errorOnTerminal = false) const;
  /// Runs the program with standard input and output on a terminal of its own, pressing a key
  /// every 100 ms until it ends; `out` is what the terminal showed. Where no terminal can be
  /// opened, `unstarted` says why.
  Outcome runOnTerminal(std::vector<std::string> args) const;
  /// The name that the host's file search gives `name` in `work`: its short name where the
  /// host keeps one, else its name on disk.
  std::string shortName(const std::string& name) const;
  /// Everything below the sandbox, the program's directory included, by path from the root;
  /// nothing below `except` when one is given.
  Tree tree(const fs::path& except = {}) const;

 private:
  fs::path root_;
};

/// Makes `dir` the process's current directory while it lives, and puts the one before back.
class WorkingIn {
 public:
  explicit WorkingIn(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingIn() { fs::current_path(saved_); }
  WorkingIn(const WorkingIn&) = delete;
  WorkingIn& operator=(const WorkingIn&) = delete;

 private:
  fs::path saved_;
};

/// Everything below `dir`, by path from it; nothing below `except` when one is given.
Tree treeOf(const fs::path& dir, const fs::path& except = {});

/// Makes a named pipe at `path`; false where the host cannot (where !kLinksAndPipes).
bool makePipe(const fs::path& path);

/// A case's description as a test name: "a link at a name" gives "ALinkAtAName".
std::string testName(std::string_view what);

/// `size` bytes that differ from one offset to the next, so a byte out of place shows.
std::string patterned(std::size_t size);

/// `text` with its CR LF line ends as option mode ends lines on this host.
std::string hostLines(const std::string& text);

/// The console report of a run: the banner, then each line with CR LF.
std::string report(std::initializer_list<std::string> lines);

/// The summary's four lines, without the last line end.
std::string summary(std::string_view start, std::string_view bytes, std::string_view files);

}  // namespace morvik::sandbox
