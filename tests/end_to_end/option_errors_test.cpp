// Option mode when something goes wrong, and names as long as the host allows: the built
// program, each refusal and failure one line on standard error.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

// Option mode ends its lines as the host does, while plain mode writes CR LF everywhere.
const std::string_view kEol = kBuiltForTraits.lineEnd;

#ifdef _WIN32
/// The host's words for an error, as POSIX names it.
std::string cause(int posix) {
  // Covers the three errors the tests below ask for; another one gets the general failure text, so
  // a new case with a different errno needs its own line here.
  switch (posix) {
    case ENOENT: return hostErrorText(ERROR_FILE_NOT_FOUND);
    case EACCES: return hostErrorText(ERROR_ACCESS_DENIED);
    case ENOTDIR: return hostErrorText(ERROR_DIRECTORY);
    default: return hostErrorText(ERROR_GEN_FAILURE);
  }
}
#else
std::string cause(int posix) { return std::strerror(posix); }
#endif

/// The host's words for a path whose directory is missing.
#ifdef _WIN32
const std::string kNoPath = hostErrorText(ERROR_PATH_NOT_FOUND);
// For "sub/", a directory named with a trailing slash, Windows complains of the name itself, where
// POSIX says that it is a directory.
const std::string kDirectoryName = hostErrorText(ERROR_INVALID_NAME);
#else
// POSIX has one error for a missing file and a missing directory on the way to it. Windows has
// two, which is why this is kept apart from cause(ENOENT).
const std::string kNoPath = std::strerror(ENOENT);
const std::string kDirectoryName = std::strerror(EISDIR);
#endif

// Builds the whole expected line, for example "morvik: sub: not a regular file" and the line end.
// The JSON test also uses it to put a refusal's path and cause back together and compare them with
// standard error.
std::string trouble(const std::string& path, const std::string& why) {
  return "morvik: " + path + ": " + why + std::string(kEol);
}

bool runsAsRoot() {
#ifdef _WIN32
  return false;
#else
  // The effective user is the one whose rights the system checks when a file is opened.
  return ::geteuid() == 0;
#endif
}

/// How a case runs that needs the user to be held to permissions: root is held to none, so
/// such a case runs as nobody, who may then enter the sandbox.
RunOptions heldToRights(const Sandbox& box, bool needsPosixRights) {
  RunOptions options;
  if (needsPosixRights && runsAsRoot()) {
    options.unprivileged = true;
    // Passing through the parent takes only the search right, while the work directory must also
    // be readable. The bits are added, so what the owner may do is unchanged.
    fs::permissions(box.work().parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(box.work(), fs::perms::others_exec | fs::perms::others_read,
                    fs::perm_options::add);
  }
  return options;
}

// Each is a refusal in JSON, with the same line on standard error.
TEST(OptionErrors, EachIsOneLineOnStandardErrorNamingThePathAndTheCause) {
  const std::string game = fixture::sampleGame().bytes();
  struct Case {
    const char* what;
    std::function<void(Sandbox&)> plant;
    std::vector<std::string> args;
    // `err` carries the host's own words and so differs between systems; `reason` is fixed text.
    std::string err;
    std::string reason;             // the JSON refusal's
    bool needsPosixRights = false;  // permissions that the user, not root, is held to
  };
  const auto makeDirectories = [](Sandbox& box) {
    fs::create_directory(box.work() / "mod");
    fs::create_directory(box.work() / "sub");
  };
  // The last two cases differ by one slash: "sub" is found and turned down as not a regular file,
  // while "sub/" can only mean a directory and gets the host's error for that.
  const Case cases[] = {
      {"a missing input",
       [](Sandbox&) {},
       {"--list", "none.exe"},
       trouble("none.exe", cause(ENOENT)),
       "not found"},
      {"an input that holds no appended data",
       [](Sandbox& box) { box.write("tiny.exe", "MZ"); },
       {"--test", "tiny.exe"},
       trouble("tiny.exe", "not an executable with DarkBasic classic data"),
       "not created by DarkBasic"},
      {"an input that cannot be read",
       [&](Sandbox& box) {
         // Written first and closed to everyone afterwards; the other order would leave nothing to
         // take the rights from.
         box.write("cut.exe", game);
         fs::permissions(box.work() / "cut.exe", fs::perms::none);
       },
       {"--list", "cut.exe"},
       trouble("cut.exe", cause(EACCES)),
       "permission denied",
       true},
      {"--output-dir on a file",
       [](Sandbox& box) { box.write("notes.txt", "mine"); },
       {"--output-dir", "notes.txt", "game.exe"},
       trouble("notes.txt", cause(ENOTDIR)),
       "not found"},
      {"--output-dir without its parent",
       [](Sandbox&) {},
       {"--output-dir", "gone/new", "game.exe"},
       trouble("gone/new", kNoPath),
       "not found"},
      {"a parent that cannot be written",
       [](Sandbox& box) {
         fs::create_directory(box.work() / "ro");
         // Read and search for everybody and write for nobody, so the directory can be entered but
         // "out" cannot be made in it.
         fs::permissions(box.work() / "ro", static_cast<fs::perms>(0555));
       },
       {"--output-dir", "ro/out", "game.exe"},
       trouble("ro/out", cause(EACCES)),
       "permission denied",
       true},
      {"a missing tree",
       [](Sandbox&) {},
       {"--repack", "gone", "--output", "new.exe", "game.exe"},
       trouble("gone", cause(ENOENT)),
       "not found"},
      {"--output naming a directory",
       makeDirectories,
       {"--repack", "mod", "--output", "sub", "game.exe"},
       trouble("sub", "not a regular file"),
       "not a regular file"},
      {"--output naming a directory by its name alone",
       makeDirectories,
       {"--repack", "mod", "--output", "sub/", "game.exe"},
       trouble("sub/", kDirectoryName),
       "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hosts without links and pipes are taken to be without POSIX permissions as well, and leave
    // these cases out.
    if (c.needsPosixRights && !kLinksAndPipes) continue;
    Sandbox box;
    box.write("game.exe", game);
    c.plant(box);
    const RunOptions options = heldToRights(box, c.needsPosixRights);
    const Tree before = box.tree();
    const Outcome outcome = box.run(c.args, options);
    // Skipping returns from the whole test, so the cases after this one are not run either.
    if (!outcome.unstarted.empty()) GTEST_SKIP() << outcome.unstarted;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(box.tree(), before);

    std::vector<std::string> args = c.args;
    // Put in front so that the input stays the last argument, which the check of "name" below
    // relies on.
    args.insert(args.begin(), "--json");
    const Outcome json = box.run(args, options);
    EXPECT_EQ(json.err, c.err);
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(box.tree(), before);
    std::vector<nlohmann::json> objects;
    for (std::size_t at = 0, end; (end = json.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
      objects.push_back(nlohmann::json::parse(json.out.substr(at, end - at)));
    }
    // Stops here on any other count, because the checks below index both objects: the refusal
    // first, then the end object with the exit status.
    ASSERT_EQ(objects.size(), 2u) << json.out;
    EXPECT_EQ(objects[0]["type"], "refusal");
    EXPECT_EQ(objects[0]["reason"], c.reason);
    EXPECT_EQ(objects[0]["name"], args.back());
    // Path and cause, joined again, must give the very line on standard error, so the two reports
    // cannot drift apart.
    EXPECT_EQ(trouble(objects[0]["path"], objects[0]["cause"]), c.err);
    EXPECT_EQ(objects[1], (nlohmann::json{{"type", "end"}, {"exit_status", 2}}));
    fs::permissions(box.work(), fs::perms::owner_all, fs::perm_options::add);
    // Gives back the rights that a plant took away. In most cases neither name exists, and the
    // error for that is dropped.
    for (const char* name : {"cut.exe", "ro"}) {
      std::error_code ignored;
      fs::permissions(box.work() / name, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

// The expected words are written out instead of taken from cause(), since they are the same on
// every host.
TEST(OptionErrors, ADirectoryAsTheInput) {
  Sandbox box;
  fs::create_directory(box.work() / "adir");
  const Outcome outcome = box.run({"--list", "adir"});
  EXPECT_EQ(outcome.out, "");
  // Windows says no more than that access is denied.
  EXPECT_EQ(outcome.err, trouble("adir", "Is a directory"));
  EXPECT_EQ(outcome.status, 2);
}

// The cases share the name in.exe, so only what is planted under it can change the reason. Named
// pipes and devices come last, outside the table, because their name depends on the host.
TEST(OptionErrors, EachRefusalHasAReasonOfItsOwnInJsonTheSameOnEveryHost) {
  struct Case {
    const char* what;
    std::function<void(Sandbox&)> plant;
    std::string reason;
    bool needsPosixRights = false;
  };
  const Case cases[] = {
      {"missing", [](Sandbox&) {}, "not found"},
      {"a directory", [](Sandbox& box) { fs::create_directory(box.work() / "in.exe"); },
       "is a directory"},
      {"no appended data", [](Sandbox& box) { box.write("in.exe", "MZ"); },
       "not created by DarkBasic"},
      {"not to be read",
       [](Sandbox& box) {
         box.write("in.exe", fixture::sampleGame().bytes());
         fs::permissions(box.work() / "in.exe", fs::perms::none);
       },
       "permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPosixRights && !kLinksAndPipes) continue;
    Sandbox box;
    c.plant(box);
    const RunOptions options = heldToRights(box, c.needsPosixRights);
    const Outcome outcome = box.run({"--json", "--list", "in.exe"}, options);
    if (!outcome.unstarted.empty()) GTEST_SKIP() << outcome.unstarted;
    // Only the first line is parsed: a second object follows it, and the two together are not one
    // JSON value.
    const nlohmann::json refusal =
        nlohmann::json::parse(outcome.out.substr(0, outcome.out.find('\n')));
    EXPECT_EQ(refusal["type"], "refusal");
    EXPECT_EQ(refusal["reason"], c.reason);
    EXPECT_EQ(outcome.status, 2);
  }
  Sandbox box;
  if (kLinksAndPipes) {
    ASSERT_TRUE(makePipe(box.work() / "pipe.exe"));
  }
  const Outcome pipe = box.run({"--json", "--list", kLinksAndPipes ? "pipe.exe" : "NUL"});
  EXPECT_EQ(nlohmann::json::parse(pipe.out.substr(0, pipe.out.find('\n')))["reason"],
            "not a regular file");
}

TEST(OptionErrors, ADeviceOrANamedPipeAsTheInputIsNotARegularFile) {
  Sandbox box;
  std::vector<std::string> inputs;
  if (kLinksAndPipes) {
    ASSERT_TRUE(makePipe(box.work() / "pipe.exe"));
    // A pipe without a writer would block on opening, and /dev/zero would never reach an end, so
    // both have to be turned down by their kind before any reading.
    inputs = {"pipe.exe", "/dev/zero"};
  } else {
    inputs = {"NUL"};
  }
  // A run that opened the pipe to read would wait for a writer forever.
  RunOptions guarded;
  // Turns a run that hangs into a failure after the limit, on hosts where one can be set.
  if (kFileLimitsAndTerminals) guarded.timeLimit = 60;
  for (const std::string& input : inputs) {
    for (const std::string mode : {"--list", "--test", "--"}) {
      SCOPED_TRACE(mode + " " + input);
      const Outcome outcome = box.run({mode, input}, guarded);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, trouble(input, "not a regular file"));
      EXPECT_EQ(outcome.status, 2);
    }
  }
  // Plain mode says what the DOS tool said.
  if (kLinksAndPipes) {
    // Here the message goes to standard output with the name in capitals, and standard error stays
    // empty.
    const Outcome plain = box.run({"-L", "pipe.exe"}, guarded);
    EXPECT_NE(plain.out.find("PIPE.EXE - file not found\r\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.err, "");
  }
}

TEST(OptionErrors, AFailureInAnEntryNamesItsFileAndInJsonItsNameAndIndex) {
  if (!kFileLimitsAndTerminals) GTEST_SKIP() << "no file size limit on this host";
  Executable exe;
  exe.entries = {entry("a.txt", "small"), entry("media\\big.bin", std::string(5000, 'b'))};
  RunOptions limited;
  // a.txt with 5 bytes fits below 1000 and big.bin with 5000 does not, so the failure falls in the
  // second entry. Its line is already printed by then, which is why the listing shows both.
  limited.fileSizeLimit = 1000;
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Outcome lines = box.run({"--", "game.exe"}, limited);
  EXPECT_EQ(lines.out, "        5 a.txt\n     5000 media\\big.bin\n");
  EXPECT_EQ(lines.err, trouble("game.dir/media/big.bin", std::strerror(EFBIG)));
  EXPECT_EQ(lines.status, 2);

  // A new sandbox, so that the second run does not meet the files of the first.
  Sandbox again;
  again.write("game.exe", exe.bytes());
  const Outcome json = again.run({"--json", "game.exe"}, limited);
  // The failure, then the end object.
  const std::size_t end = json.out.rfind('\n', json.out.size() - 2);
  // The search for `end` starts before the final newline. In "A\nF\nE\n", with size 6, it begins
  // at 4 and finds 3; this one begins at 2 and finds 1, so `start` is 2 and the piece cut out is
  // "F".
  const std::size_t start = json.out.rfind('\n', end - 1) + 1;
  const nlohmann::json failure = nlohmann::json::parse(json.out.substr(start, end - start));
  EXPECT_EQ(failure["type"], "failure");
  EXPECT_EQ(failure["path"], "game.dir/media/big.bin");
  EXPECT_EQ(failure["cause"], std::strerror(EFBIG));
  EXPECT_EQ(failure["name"], "media\\big.bin");
  // Indexes count from zero, so 1 is the second entry.
  EXPECT_EQ(failure["index"], 1);
  EXPECT_EQ(json.err, lines.err);
}

#ifdef _WIN32
void removeLongPath(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // The search lists these two as well. Following them would revisit this directory or climb
      // to its parent and delete there.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeLongPath(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &found));
    // Closed before the directory is removed, since an open search can keep it from going away.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}
#endif

// The limit that counts is the one on a single part. `deep` has 120 + 1 + 120 + 1 + 60 = 302
// characters and is written, while `part300` with 300 in one part is not. An entry that is too
// long costs only itself: after.txt comes last and must still be placed.
TEST(OptionErrors, NamesAsLongAsTheHostAllowsAndALongerOneAloneNotWritten) {
  const std::string long104(104, 'n'), dir60(60, 'd'), name60(60, 'f'), part300(300, 'x');
  // Beyond Windows' MAX_PATH of 260, which long paths pass there.
  const std::string deep = std::string(120, 'p') + "\\" + std::string(120, 'q') + "\\" + name60;
  Executable exe;
  exe.entries = {entry(long104, "a"), entry(dir60 + "\\" + name60, "b"),
                 entry(deep, "z"),    entry("deep\\" + part300 + "\\in.txt", "c"),
                 entry(part300, "d"), entry("after.txt", "e")};
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Outcome outcome = box.run({"--", "game.exe"});
  const std::string tooLong = "          (not written: the name is too long for this system)";
  const std::string eol(kEol);
  // Cut at the rule above the totals, so that only the entry lines and their notes are compared.
  EXPECT_EQ(outcome.out.substr(0, outcome.out.find("-----")),
            "        1 " + long104 + eol + "        1 " + dir60 + "\\" + name60 + eol +
                "        1 " + deep + eol + "        1 deep\\" + part300 + "\\in.txt" + eol +
                tooLong + eol + "        1 " + part300 + eol + tooLong + eol +
                "        1 after.txt" + eol);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(readFile(box.work() / "game.dir" / long104), "a");
  EXPECT_EQ(readFile(box.work() / "game.dir" / dir60 / name60), "b");
  EXPECT_EQ(
      readFile(box.work() / "game.dir" / std::string(120, 'p') / std::string(120, 'q') / name60),
      "z");
  EXPECT_EQ(readFile(box.work() / "game.dir" / "after.txt"), "e");
  // The too-long part is noticed before any directory is made, so not even the short one above it
  // is left behind.
  EXPECT_FALSE(fs::exists(box.work() / "game.dir" / "deep"));
#ifdef _WIN32
  // Paths beyond MAX_PATH are removed only as long paths, which the library does not use.
  removeLongPath(L"\\\\?\\" + fs::absolute(box.work() / "game.dir").wstring());
#endif

  // Test mode finds the same two, and writes nothing.
  Sandbox test;
  test.write("game.exe", exe.bytes());
  const Outcome tested = test.run({"--test", "game.exe"});
  // The two are the entries that contain `part300`, one as a directory and one as the file itself.
  EXPECT_NE(tested.out.find("2 problems found." + eol), std::string::npos) << tested.out;
  EXPECT_EQ(tested.status, 1);
}

TEST(ExitStatus, ZeroOneOrTwoInBothModes) {
  const std::string game = fixture::sampleGame().bytes();
  Executable cut;
  fixture::Record last = entry("last.bin", std::string(50, 'L'));
  // Claims 100 bytes where 50 are stored, so the last entry is cut short. That is what makes each
  // run on cut.exe end with 1.
  last.dataLength = 100;
  cut.entries = {entry("first.txt", "1"), last};
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // 0 is a run without trouble, 1 one that finished but found a damaged entry or nothing to match
  // the filter, and 2 one that was refused. The -L and --list pairs hold plain mode and option
  // mode to the same numbers.
  const Case cases[] = {
      {{"-L", "game.exe"}, 0},
      {{"--list", "game.exe"}, 0},
      {{"--test", "game.exe"}, 0},
      {{}, 0},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"-L", "cut.exe"}, 1},
      {{"--list", "cut.exe"}, 1},
      {{"--test", "cut.exe"}, 1},
      {{"--include", "*.none", "game.exe"}, 1},
      {{"-L", "none.exe"}, 2},
      {{"--list", "none.exe"}, 2},
      {{"--frob"}, 2},
      {{"--list", "--test", "game.exe"}, 2},
      {{"-L", "c:game.exe"}, 2},
      {{"--charset", "ebcdic", "game.exe"}, 2},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    SCOPED_TRACE(what);
    // A fresh sandbox with both executables for each case, as the runs without -L, --list or
    // --test may write files.
    Sandbox box;
    box.write("game.exe", game);
    box.write("cut.exe", cut.bytes());
    EXPECT_EQ(box.run(c.args).status, c.status);
  }
}

}  // namespace
}  // namespace morvik
