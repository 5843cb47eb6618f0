// The built program in option mode, and the paths and stored names of either mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "app/report_format.h"
#include "app/texts.h"
#include "fixture.h"
#include "host/host.h"
#include "names/name_codec.h"
#include "sandbox.h"
#include "version.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;
using namespace sandbox;
using Json = nlohmann::json;

/// The line end of option mode's report and of standard error.
#ifdef _WIN32
constexpr std::string_view kEol = "\r\n";
constexpr bool kPosix = false;
#else
constexpr std::string_view kEol = "\n";
// Being a constant and not a macro, this lets both hosts' branches compile everywhere; the tests
// pick separators with it or skip themselves at run time.
constexpr bool kPosix = true;
#endif

/// Option mode's report: each line; there is no banner.
std::string lines(std::initializer_list<std::string> body) {
  // Every line gets its end here, the last one too, so texts passed in must not end in one. An
  // empty list gives an empty string, which some tests use as the start of an expected report.
  std::string text;
  for (const std::string& line : body) text += line + std::string(kEol);
  return text;
}

/// The one line of a refusal or a failure on standard error.
std::string trouble(const std::string& path, const std::string& cause) {
  // The path is repeated as the command line gave it, so callers pass the argument's own spelling,
  // "gone/new" for instance, without making it absolute.
  return "morvik: " + path + ": " + cause + std::string(kEol);
}

/// The host's words for "no such file" and "no such path".
#ifdef _WIN32
const std::string kNoFile = hostErrorText(ERROR_FILE_NOT_FOUND);
// Windows has separate codes, and so separate words, for a missing file and a missing directory on
// the way to it. A test has to pick the one its case runs into.
const std::string kNoPath = hostErrorText(ERROR_PATH_NOT_FOUND);
#else
const std::string kNoFile = std::strerror(ENOENT);
// POSIX reports ENOENT for both, so the two constants hold the same text here and the test tables
// need no branch.
const std::string kNoPath = std::strerror(ENOENT);
#endif

std::string summaryLines(std::string_view bytes, std::string_view files) {
  // The text spans three lines but has no line end after the last, because lines() or the caller
  // adds it. The address 00000200h is fixed: 0x200 is the 512 that the JSON summary gives as
  // data_start.
  return std::string(kRuleLine) + std::string(kEol) + " 00000200h - data starting address" +
         std::string(kEol) + std::string(bytes) + " bytes" + std::string(kEol) +
         std::string(files) + " files";
}

/// The summary of an extraction into `outputDir`, which names it.
std::string extractionSummary(std::string_view bytes, std::string_view files,
                              const std::string& outputDir = "game.dir") {
  // Like summaryLines(), this stops short of the final line end, so it can stand as the last item
  // of lines() or have kEol added by hand.
  return summaryLines(bytes, files) + std::string(kEol) + "Output directory: " + outputDir;
}

/// The two lines an option error prints on standard error.
std::string complaint(const std::string& line) {
  return line + std::string(kEol) + "Try 'morvik --help'." + std::string(kEol);
}

/// The sample's files as the tree holds them below `dir` ("work/game.dir", say).
Tree sampleFiles(const std::string& dir) {
  // A directory is a key ending in "/" with an empty value. The slash is what tells it from an
  // empty file such as saves/scores.dat, whose value is empty as well.
  Tree tree{{dir + "/", ""},
            {dir + "/media/", ""},
            {dir + "/media/sounds/", ""},
            {dir + "/saves/", ""},
            {dir + "/scripts/", ""}};
  for (const Record& record : fixture::sampleGame().entries) {
    std::string path = record.name.substr(0, record.name.size() - 1);  // the terminating zero
    // Stored names part directories with a backslash, while the tree's keys use "/" on either
    // host: media\title.bmp becomes media/title.bmp.
    for (char& c : path) c = c == '\\' ? '/' : c;
    tree[dir + "/" + path] = record.data;
  }
  return tree;
}

/// What `after` holds that `before` does not.
Tree added(const Tree& before, const Tree& after) {
  Tree extra;
  for (const auto& [path, bytes] : after) {
    // Paths alone are compared. A file that was there before and changed its bytes does not show
    // up, so a test that cares about an existing file must look at its content separately.
    if (!before.contains(path)) extra[path] = bytes;
  }
  return extra;
}

// The five sizes add up to the summary's 199: 70 + 52 + 0 + 38 + 39. The initialiser calls lines()
// and summaryLines(), which read kEol, a compile-time constant, so it is set by then.
const std::string kSampleReport =
    lines({"       70 media\\title.bmp", "       52 media\\sounds\\click.wav",
           "        0 saves\\scores.dat", "       38 scripts\\level one.dba",
           "       39 readme.txt", summaryLines("      199", "        5")});

/// The sample's report of an extraction into `outputDir`.
std::string sampleExtraction(const std::string& outputDir) {
  // The report already ends in a line end, so the directory's line can simply follow. The result
  // equals a report closed with extractionSummary().
  return kSampleReport + lines({"Output directory: " + outputDir});
}

// Runs a table of command lines, comparing standard output, standard error, the status and the set
// of new paths. All four are compared in full, so a stray line or an extra directory fails the
// case.
TEST(OptionMode, RunsAndRefusals) {
  const std::string sample = fixture::sampleGame().bytes();
  const std::string version =
      lines({"morvik " MORVIK_VERSION, "Copyright (C) 2026 The MORVIK developers",
             "License MIT: the LICENSE file that comes with the program"});
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" stands for the sandbox's work directory, absolute
    std::string out;
    std::string err;
    int status;
    Tree created;
  };
  // Status 2 goes with a run that could not start or go on, such as a bad option or a missing
  // input, and 0 with a run that met no trouble. --version is honoured even where --list lacks its
  // input. For "--output-dir --list", the next word is an option and not taken as the value, so
  // the complaint is about the missing value.
  const Case cases[] = {
      {"version", {"--version"}, version, "", 0, {}},
      {"version wins over a missing input", {"--list", "--version"}, version, "", 0, {}},
      {"list", {"--list", "game.exe"}, kSampleReport, "", 0, {}},
      {"unknown option",
       {"--frob", "game.exe"},
       "",
       complaint("morvik: unknown option '--frob'"),
       2,
       {}},
      {"missing value",
       {"--output-dir"},
       "",
       complaint("morvik: option '--output-dir' needs a value"),
       2,
       {}},
      {"value that is an option",
       {"--output-dir", "--list", "game.exe"},
       "",
       complaint("morvik: option '--output-dir' needs a value"),
       2,
       {}},
      {"missing input", {"--list"}, "", complaint("morvik: no input file given"), 2, {}},
      {"an option after the input",
       {"--list", "game.exe", "--quiet"},
       lines({"media\\title.bmp", "media\\sounds\\click.wav", "saves\\scores.dat",
              "scripts\\level one.dba", "readme.txt"}),
       "",
       0,
       {}},
      {"a name beginning with -- unmarked",
       {"--list", "--odd.exe"},
       "",
       complaint("morvik: unknown option '--odd.exe'"),
       2,
       {}},
      {"-- before a name beginning with --",
       {"--list", "--", "--odd.exe"},
       kSampleReport,
       "",
       0,
       {}},
      {"unknown charset",
       {"--charset", "ebcdic", "game.exe"},
       "",
       complaint("morvik: unknown charset 'ebcdic'; known: " + charsetNames()),
       2,
       {}},
      {"extract", {"--quiet", "game.exe"}, "", "", 0, sampleFiles("work/game.dir")},
      {"a path in another directory: output in the current one",
       {"--quiet", kPosix ? "sub/deeper/Other.EXE" : "sub\\deeper\\Other.EXE"},
       "",
       "",
       0,
       sampleFiles("work/Other.dir")},
      {"an absolute path",
       {"--quiet", kPosix ? "@/sub/deeper/Other.EXE" : "@\\sub\\deeper\\Other.EXE"},
       "",
       "",
       0,
       sampleFiles("work/Other.dir")},
      {"--output-dir new",
       {"--output-dir", "new", "game.exe"},
       sampleExtraction("new"),
       "",
       0,
       sampleFiles("work/new")},
      {"--output-dir=existing",
       {"--output-dir=out", "game.exe"},
       sampleExtraction("out"),
       "",
       0,
       [] {
         // The directory "out" is made before the first snapshot, so added() leaves it out of the
         // result. Its key has to go from the expected tree for the same reason.
         Tree tree = sampleFiles("work/out");
         tree.erase("work/out/");
         return tree;
       }()},
      // The parent is not made: the run ends there, naming the directory, creating nothing.
      {"--output-dir without its parent",
       {"--output-dir", "gone/new", "game.exe"},
       "",
       trouble("gone/new", kNoPath),
       2,
       {}},
      {"input not found", {"--list", "none.exe"}, "", trouble("none.exe", kNoFile), 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sandbox for each case keeps one run's output directory from being there already in the
    // next, which would hide it from added().
    Sandbox box;
    box.write("game.exe", sample);
    box.write("--odd.exe", sample);
    // The parent directories must exist before the file below them is written.
    fs::create_directories(box.work() / "sub" / "deeper");
    box.write("sub/deeper/Other.EXE", sample);
    fs::create_directory(box.work() / "out");
    box.write("out/keep.txt", "kept");
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      // The sandbox's path is known only once the box exists, so the table carries a marker.
      // "@/sub/deeper/Other.EXE" becomes the work directory's path followed by
      // "/sub/deeper/Other.EXE".
      if (arg.starts_with("@")) arg = box.work().string() + arg.substr(1);
    }
    // Taken after all the set-up and just before the run, so the difference holds nothing but what
    // the program made.
    const Tree before = box.tree();
    Outcome outcome = box.run(args);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
    const Tree after = box.tree();
    EXPECT_EQ(added(before, after), c.created);
    // added() cannot see a change to a file that was there already; this makes sure that
    // extracting into an existing directory leaves an unrelated file alone.
    EXPECT_EQ(after.at("work/out/keep.txt"), "kept");
  }
}

/// Each line of a JSON Lines report, parsed.
std::vector<Json> jsonLines(const std::string& out) {
  std::vector<Json> objects;
  std::size_t start = 0;
  // Text after the last line feed is not parsed but leaves `start` short of the end, which the
  // check below reports. Empty output gives no objects and passes that check, so callers test the
  // count before they index. A malformed line makes parse() throw, which fails the test.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    objects.push_back(Json::parse(out.substr(start, end - start)));
  }
  EXPECT_EQ(start, out.size()) << "the last line ends in a line end";
  return objects;
}

// Builds the expected objects from the same records that went into the executable, then compares
// whole sequences. An object too many, one missing or one out of order fails as surely as a wrong
// value.
TEST(OptionMode, JsonMatchesTheRecords) {
  Executable exe;
  // The explicit length 3 is needed because a string made from a bare literal would end at its
  // leading zero byte. The data sizes are 5, 3, 0, 1 and 300, which gives the 309 total bytes
  // expected below.
  exe.entries = {entry("alpha.txt", "alpha"), entry("dir\\beta.bin", std::string("\0\1\2", 3)),
                 entry("empty", ""), entry("..\\up.txt", "u"),
                 entry("dir\\gamma", std::string(300, 'g'))};
  const std::size_t unsafe = 3;
  // Each data offset from the layout: the leading records, then per record its name length,
  // name and data length before its data.
  std::vector<int64_t> offsets;
  // Starts at the first entry's record, past the two leading ones. From there `at` is always the
  // start of the record in hand, not of its data.
  int64_t at = exe.dataStart() + static_cast<int64_t>(fixture::recordBytes(exe.lead1).size() +
                                                      fixture::recordBytes(exe.lead2).size());
  for (const Record& record : exe.entries) {
    // The name's size includes its terminating zero. For alpha.txt that is 10, so its data lies 4
    // + 10 + 4 = 18 bytes into the record.
    offsets.push_back(at + 4 + static_cast<int64_t>(record.name.size()) + 4);
    at += static_cast<int64_t>(fixture::recordBytes(record).size());
  }

  enum class Mode { List, Extract, Test };
  for (Mode mode : {Mode::List, Mode::Extract, Mode::Test}) {
    const char* what = mode == Mode::List ? "--list" : mode == Mode::Test ? "--test" : "extract";
    SCOPED_TRACE(what);
    Sandbox box;
    box.write("game.exe", exe.bytes());
    std::vector<std::string> args{"--json", "game.exe"};
    // Extraction is what the program does without a mode option, so "extract" serves as the trace
    // label alone and must not be passed as an argument.
    if (mode != Mode::Extract) args.insert(args.begin(), what);
    Outcome outcome = box.run(args);

    std::vector<Json> expected;
    for (std::size_t i = 0; i < exe.entries.size(); ++i) {
      const Record& record = exe.entries[i];
      const std::string stored = record.name.substr(0, record.name.size() - 1);
      // In test mode the problem object comes before the entry it is about, so it is pushed first.
      // The entry still gets its own object.
      if (mode == Mode::Test && i == unsafe) {
        expected.push_back({{"type", "problem"},
                            {"name", stored},
                            {"stored_hex", hexBytes(stored)},
                            {"problem", "not placeable"}});
      }
      Json object = {{"type", "entry"},
                     {"name", stored},
                     {"stored_hex", hexBytes(stored)},
                     {"size", record.data.size()},
                     {"offset", offsets[i]}};
      // Extraction tells of each entry whether it was written. The refused one carries a reason
      // and no path, the others a path and no reason.
      if (mode == Mode::Extract) object["written"] = i != unsafe;
      if (mode == Mode::Extract && i == unsafe) object["reason"] = "unsafe name";
      if (mode == Mode::Extract && i != unsafe) {
        std::string path = stored;
        // "name" keeps the stored backslashes, while "path" is spelt with the host's separator:
        // dir\beta.bin is reported as dir/beta.bin on POSIX.
        if (kPosix) std::replace(path.begin(), path.end(), '\\', '/');
        object["path"] = path;
      }
      expected.push_back(object);
    }
    // Listing an unsafe name is no failure, since nothing is to be placed. Extracting and testing
    // both fall short by that one entry and end in 1.
    const int status = mode == Mode::List ? 0 : 1;
    expected.push_back({{"type", "summary"},
                        {"data_start", 512},
                        {"total_bytes", 309},
                        {"files", 5},
                        {"exit_status", status}});
    // expected.back() is the summary just pushed, so these additions must stay after that push.
    if (mode == Mode::Test) expected.back()["problems"] = 1;
    if (mode == Mode::Extract) expected.back()["output_dir"] = "game.dir";
    expected.back()["charset"] = defaultCharsetName();
    // JSON objects compare by their keys and values, so the order of keys within a line is not
    // tested; the order of the lines is.
    EXPECT_EQ(jsonLines(outcome.out), expected);
    EXPECT_EQ(outcome.status, status);
    // Test mode's problem has its line on standard error too.
    EXPECT_EQ(outcome.err,
              mode == Mode::Test ? trouble("..\\up.txt", "the name would not be placed") : "");
    if (mode == Mode::Extract) {
      // A look at the disk as well, since the report could be right while the bytes written were
      // not.
      EXPECT_EQ(readFile(box.work() / "game.dir" / "dir" / "gamma"), std::string(300, 'g'));
    }
  }
}

// One pattern matches and one does not. The run still lists what it found but ends in 1, and the
// summary, standard error and the process have to agree on that.
TEST(OptionMode, JsonSummaryTellsTheStatusThatThePatternsThatMatchedNothingGave) {
  Sandbox box;
  box.write("game.exe", fixture::sampleGame().bytes());
  const Outcome outcome =
      box.run({"--json", "--list", "--include", "nomatch", "--include", "*.txt", "game.exe"});
  const std::vector<Json> objects = jsonLines(outcome.out);
  // Expected are one entry, one warning and the summary. The assertion stops the test here if
  // there are fewer, since the lines below index up to 2.
  ASSERT_EQ(objects.size(), 3u) << outcome.out;
  EXPECT_EQ(objects[0]["name"], "readme.txt");
  EXPECT_EQ(objects[1], (Json{{"type", "warning"},
                              {"warning", "no match"},
                              {"option", "--include"},
                              {"pattern", "nomatch"}}));
  EXPECT_EQ(objects[2]["exit_status"], 1);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "morvik: --include 'nomatch' matched no entry" + std::string(kEol));
}

TEST(OptionMode, JsonNamesAndPathsAreTheHostsTextAsTheFilesAreSpeltOnDisk) {
  Executable exe;
  // The literal is split after \xE9 because a hexadecimal escape takes every hex digit that
  // follows, and the "d" of "dia" is one. In the second part the escape is followed by a full
  // stop, which ends it.
  exe.entries = {
      entry("m\xE9"
            "dia\\caf\xE9.bmp",
            "x")};
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const std::vector<Json> objects = jsonLines(box.run({"--json", "game.exe"}).out);
  ASSERT_EQ(objects.size(), 2u);
  // The single stored byte E9 has become the character U+00E9, so the report is in UTF-8 and not
  // in the stored bytes. The separator of "name" stays a backslash on either host.
  EXPECT_EQ(objects[0]["name"], "m\u00E9dia\\caf\u00E9.bmp");
  EXPECT_EQ(objects[0]["path"],
            std::string("m\u00E9dia") + (kPosix ? "/" : "\\") + "caf\u00E9.bmp");
  // The tree's keys use "/" on every host, which is why this path has no branch on kPosix. A
  // missing key throws and so fails the test.
  EXPECT_EQ(box.tree().at("work/game.dir/m\u00E9dia/caf\u00E9.bmp"), "x");
}

TEST(OptionMode, NamesThatLookLikeAnotherCodePageAreToldOnceWithTheCharsetToTry) {
  Executable exe;
  exe.entries = {
      entry("\x83\x58\x83\x65\x81\x5b\x83\x57\x95\x5c\x8e\xa6\x94\x5c\x97\xcd"
            "02.dat",
            "1"),  // ステージ表示能力02.dat
      entry("\x83\x54\x83\x45\x83\x93\x83\x68\\\x8c\xf8\x89\xca\x89\xb9.wav",
            "2"),                                            // サウンド\効果音.wav
      entry("\x89\xe6\x91\x9c\\\x94\x77\x8c\x69.bmp", "3"),  // 画像\背景.bmp
  };
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const std::string hint =
      "morvik: the names look like cp932; try --charset cp932" + std::string(kEol);
  const Outcome listed = box.run({"--list", "--quiet", "game.exe"});
  // The hint goes to standard error even under --quiet, and does not count as a failure: the
  // status stays 0.
  EXPECT_EQ(listed.err, hint);
  EXPECT_EQ(listed.status, 0);

  const std::vector<Json> objects = jsonLines(box.run({"--json", "--list", "game.exe"}).out);
  // Three entries and the summary, which is therefore at index 3 and carries the hint as a field.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[3]["charset"], defaultCharsetName());
  EXPECT_EQ(objects[3]["charset_hint"], "cp932");

  // Read in the code page they are in, the names need no word.
  const Outcome right = box.run({"--json", "--list", "--charset", "shift_jis", "game.exe"});
  EXPECT_EQ(right.err, "");
  const std::vector<Json> decoded = jsonLines(right.out);
  ASSERT_EQ(decoded.size(), 4u);
  // One name with no separator in it: the bytes 5C were taken as halves of characters, not as
  // backslashes.
  EXPECT_EQ(decoded[0]["name"], "\u30B9\u30C6\u30FC\u30B8\u8868\u793A\u80FD\u529B02.dat");
  // The charset was asked for as shift_jis and is reported as cp932, so the summary tells the
  // program's own name for it and not the alias given.
  EXPECT_EQ(decoded[3]["charset"], "cp932");
  EXPECT_FALSE(decoded[3].contains("charset_hint"));

  // After an extraction, the hint names a fresh directory beside the tree written; plain mode
  // gives the same line on standard error, its report unchanged.
  const struct {
    std::vector<std::string> args;
    // The directory expected in the hint: the output directory's name with its .dir replaced by
    // the charset, or with the charset appended where there is no .dir, as for "mod". The last row
    // runs in plain mode, where the spelling depends on whether the host gives names as they are
    // on disk.
    std::string dir;
  } written[] = {
      {{"--quiet", "game.exe"}, "game.cp932"},
      {{"--quiet", "--output-dir", "mod", "game.exe"}, "mod.cp932"},
      {{"game.exe"}, kTakesSpellingOnDisk ? "game.cp932" : "GAME.cp932"},
  };
  for (const auto& c : written) {
    SCOPED_TRACE(c.args.front());
    const Outcome outcome = box.run(c.args);
    EXPECT_EQ(outcome.err, "morvik: the names look like cp932; try --charset cp932 --output-dir " +
                               c.dir + std::string(kEol));
    EXPECT_EQ(outcome.status, 0);
  }
  const Outcome plainList = box.run({"-L", "game.exe"});
  // A listing writes no tree, so its hint has no --output-dir part, in plain mode as in option
  // mode.
  EXPECT_EQ(plainList.err, hint);
  EXPECT_EQ(plainList.out.find("cp932"), std::string::npos);
}

TEST(OptionMode, JsonRefusalAndFailure) {
  Executable negative;
  Record bad = entry("x", "x");
  // Overrides the stored length field alone. No name can have a negative length, so the reader
  // cannot tell where this record ends or where another would begin.
  bad.nameLength = -1;
  negative.entries = {entry("first.txt", "1"), bad};
  Sandbox box;
  box.write("neg.exe", negative.bytes());

  Outcome missing = box.run({"--json", "--list", "nothere.exe"});
  // A refused input has no summary, so the closing object that carries the status is of type
  // "end". The refusal itself comes first, with the host's words as its cause.
  EXPECT_EQ(jsonLines(missing.out), (std::vector<Json>{{{"type", "refusal"},
                                                        {"reason", "not found"},
                                                        {"name", "nothere.exe"},
                                                        {"path", "nothere.exe"},
                                                        {"cause", kNoFile}},
                                                       {{"type", "end"}, {"exit_status", 2}}}));
  EXPECT_EQ(missing.err, trouble("nothere.exe", kNoFile));
  EXPECT_EQ(missing.status, 2);

  // A record that cannot be read is a problem: what came before it stands.
  Outcome unreadable = box.run({"--json", "--list", "neg.exe"});
  const std::vector<Json> objects = jsonLines(unreadable.out);
  ASSERT_EQ(objects.size(), 3u) << unreadable.out;
  EXPECT_EQ(objects[0]["name"], "first.txt");
  // The offset reported is that of the bad record's first byte, not of its data: the data start,
  // the two leading records and the one good entry added up.
  const int64_t badRecord =
      negative.dataStart() + static_cast<int64_t>(fixture::recordBytes(negative.lead1).size() +
                                                  fixture::recordBytes(negative.lead2).size() +
                                                  fixture::recordBytes(negative.entries[0]).size());
  EXPECT_EQ(objects[1],
            (Json{{"type", "problem"}, {"problem", "unreadable record"}, {"offset", badRecord}}));
  EXPECT_EQ(objects[2]["exit_status"], 1);
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, lines({"morvik: the record at offset " + std::to_string(badRecord) +
                                   " cannot be read, nor the rest of the file"}));
}

// Checks the promise a script relies on: whatever happens, the last line holds the status that the
// process ends with. Its type varies. A single input that runs to its end closes with its summary;
// a refused or failing input, or several inputs, close with an "end" object.
TEST(OptionMode, TheLastJsonObjectTellsTheProcesssStatus) {
  Executable cut;
  Record last = entry("last.bin", std::string(50, 'L'));
  // Claims more bytes than the 50 given, so the reader runs into the end of the file.
  last.dataLength = 100;
  cut.entries = {entry("first.txt", "1"), last};
  Executable big;
  big.entries = {entry("a.txt", "small"), entry("big.bin", std::string(5000, 'b'))};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string lastType;
    std::vector<int> summaries;  // each summary's exit_status, in order
    // Negative means no limit, so rows that do not need one leave it out.
    long fileSizeLimit = -1;
  };
  // The overall status is the worst one: 0, 2 and 1 give 2, and 1 followed by 0 stays 1. The
  // missing input adds no summary, hence two summaries for three inputs. Under the limit of 1000
  // bytes a.txt with its 5 bytes fits and big.bin with 5000 does not, so the run breaks off
  // without a summary.
  const Case cases[] = {
      {"one good input", {"--list", "game.exe"}, 0, "summary", {0}},
      {"one cut short", {"--list", "cut.exe"}, 1, "summary", {1}},
      {"one refused", {"--list", "none.exe"}, 2, "end", {}},
      {"one failing mid-run", {"big.exe"}, 2, "end", {}, 1000},
      {"a good, a missing and a cut-short input",
       {"--list", "game.exe", "none.exe", "cut.exe"},
       2,
       "end",
       {0, 1}},
      {"a cut-short input, then a good one", {"--list", "cut.exe", "game.exe"}, 1, "end", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A host that cannot set a file size limit passes over this row and still runs the others.
    if (c.fileSizeLimit >= 0 && !kFileLimitsAndTerminals) continue;
    Sandbox box;
    box.write("game.exe", fixture::sampleGame().bytes());
    box.write("cut.exe", cut.bytes());
    box.write("big.exe", big.bytes());
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--json");
    RunOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    const Outcome outcome = box.run(args, options);
    EXPECT_EQ(outcome.status, c.status);
    const std::vector<Json> objects = jsonLines(outcome.out);
    // Must come before back(), which has no meaning for an empty vector.
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back()["type"], c.lastType);
    EXPECT_EQ(objects.back()["exit_status"], c.status);
    std::vector<int> summaries;
    for (const Json& object : objects) {
      if (object["type"] == "summary") summaries.push_back(object["exit_status"]);
    }
    EXPECT_EQ(summaries, c.summaries);
  }
}

// One row for expectTestRun(): the entries that go into the executable and what --test has to say
// of them.
struct TestCase {
  const char* what;
  std::vector<Record> entries;
  std::vector<std::string> body;  // the report's lines below the banner
  int status;
};

void expectTestRun(const TestCase& c) {
  SCOPED_TRACE(c.what);
  Executable exe;
  exe.entries = c.entries;
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Tree before = box.tree();
  Outcome outcome = box.run({"--test", "game.exe"});
  // An empty text: in option mode nothing comes before the body's lines.
  std::string expected = lines({});
  for (const std::string& line : c.body) expected += line + std::string(kEol);
  EXPECT_EQ(outcome.out, expected);
  EXPECT_EQ(outcome.status, c.status);
  // Holds for rows with problems too, since it is checked whatever the status.
  EXPECT_EQ(box.tree(), before) << "--test writes nothing";
}

// A problem's line follows the entry it is about, and in a clash that is the later of the two,
// whichever of them is the file or the directory. Names are compared without regard to case, so
// DATA clashes with data\x.txt. Entries with a problem still count in the summary's bytes and
// files.
TEST(OptionMode, TestReportsEveryProblem) {
  const TestCase cases[] = {
      {"clean",
       {entry("a.txt", "a"), entry("dir\\b.txt", "bb")},
       {"        1 a.txt", "        2 dir\\b.txt", summaryLines("        3", "        2"),
        "No problems found in 2 entries."},
       0},
      {"an unsafe name",
       {entry("..\\evil.txt", "e"), entry("a.txt", "a")},
       {"        1 ..\\evil.txt", "          (problem: the name would not be placed)",
        "        1 a.txt", summaryLines("        2", "        2"), "1 problem found."},
       1},
      {"the same name, case aside",
       {entry("Dir\\A.txt", "a"), entry("dir\\a.TXT", "b")},
       {"        1 Dir\\A.txt", "        1 dir\\a.TXT",
        "          (problem: an earlier entry has the same name)",
        summaryLines("        2", "        2"), "1 problem found."},
       1},
      {"a file, then a directory of its name",
       {entry("data", "d"), entry("data\\x.txt", "x")},
       {"        1 data", "        1 data\\x.txt",
        "          (problem: the name is a file and a directory)",
        summaryLines("        2", "        2"), "1 problem found."},
       1},
      {"a directory, then a file of its name",
       {entry("data\\x.txt", "x"), entry("DATA", "d")},
       {"        1 data\\x.txt", "        1 DATA",
        "          (problem: the name is a file and a directory)",
        summaryLines("        2", "        2"), "1 problem found."},
       1},
  };
  for (const TestCase& c : cases) expectTestRun(c);
}

TEST(OptionMode, TestReportsDataPastTheEndOnce) {
  Record cut = entry("last.bin", std::string(50, 'L'));
  // The file holds the 50 bytes of data and then 8 bytes of footer and trailer, 58 in all, so 100
  // - 58 = 42 are missing. The report gives the claimed size, which makes the total 1 + 100 = 101.
  cut.dataLength = 100;  // 42 bytes short: the footer and trailer are read as its data
  expectTestRun(
      {"data past the end",
       {entry("a.txt", "a"), cut},
       {"        1 a.txt", "      100 last.bin", "          (cut short: 42 bytes missing)",
        summaryLines("      101", "        2"), "1 problem found."},
       1});
}

TEST(OptionMode, ANameFarLongerThanAnyHostTakesIsOneEntrysProblem) {
  // 22,000 bytes 0x80, each a euro sign of three bytes in UTF-8: one part of 66,000 bytes.
  Executable exe;
  // Two problems are planted, the long name and B.TXT, which equals b.txt but for case. The second
  // shows that the first did not end the run or upset the check for equal names.
  exe.entries = {entry(std::string(22000, '\x80'), "abc"), entry("b.txt", "1"),
                 entry("B.TXT", "2")};
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Outcome test = box.run({"--test", "game.exe"});
  EXPECT_EQ(test.status, 1);
  EXPECT_EQ(test.err, "");
  EXPECT_NE(test.out.find("(problem: the name is too long for this system)"), std::string::npos);
  // Two lines as one text, to prove that the remark about the same name stands directly below
  // B.TXT and not below the other entries.
  const std::string pair = "        1 B.TXT" + std::string(kEol) +
                           "          (problem: an earlier entry has the same name)";
  EXPECT_NE(test.out.find(pair), std::string::npos);
  EXPECT_TRUE(test.out.ends_with("2 problems found." + std::string(kEol)));

  // A repack adding a file keeps the entry, which extraction could not place.
  EXPECT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 1);
  box.write("T/new.txt", "new");
  const Outcome repack = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(repack.err, "");
  // The new file is expected as the last entry, after all the old ones in their order.
  exe.entries.push_back(entry("new.txt", "new"));
  // Compares the whole executable byte by byte, so the unplaceable name, its data and the pair
  // differing in case must all have come through unchanged.
  EXPECT_EQ(readFile(box.work() / "new.exe"), exe.bytes());
}

TEST(OptionMode, IncludeAndExcludeChooseTheEntries) {
  // The sizes are 1, 2, 4 and 8 bytes, so the total in the summary is different for every choice
  // of entries: 9 can only be readme.txt and data.bin.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"readme.txt", "r"},
      {"media\\title.bmp", "tt"},
      {"media\\sounds\\click.wav", "cccc"},
      {"data.bin", "dddddddd"}};
  Executable exe;
  for (const auto& [name, data] : stored) exe.entries.push_back(entry(name, data));
  struct Case {
    std::vector<std::string> args;
    std::vector<int> taken;  // indexes into `stored`
    const char* bytes;
    const char* count;
    std::string err = "";  // a pattern that takes nothing is told, and the run falls short
  };
  // What the rows pin down: "*" crosses separators, as media\* also takes media\sounds\click.wav;
  // "/" in a pattern stands for the stored backslash, and case does not count; several --include
  // options add up; --exclude wins over --include. A pattern must fit the whole name, so title.bmp
  // does not match media\title.bmp, and "?" needs a character, so *.TXT? does not match
  // readme.txt.
  const Case cases[] = {
      {{"--include", "*.txt"}, {0}, "        1", "        1"},
      {{"--include=media\\*"}, {1, 2}, "        6", "        2"},
      {{"--include", "MEDIA/*/*.WAV"}, {2}, "        4", "        1"},
      {{"--include", "*.txt", "--include", "?ata.bin"}, {0, 3}, "        9", "        2"},
      {{"--exclude", "media*"}, {0, 3}, "        9", "        2"},
      {{"--include", "media\\*", "--exclude", "*.bmp"}, {2}, "        4", "        1"},
      {{"--include", "*.TXT?"},
       {},
       "        0",
       "        0",
       "morvik: --include '*.TXT?' matched no entry" + std::string(kEol)},
      {{"--include", "*.txt", "--include", "title.bmp"},
       {0},
       "        1",
       "        1",
       "morvik: --include 'title.bmp' matched no entry" + std::string(kEol)},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    SCOPED_TRACE(what);
    Sandbox box;
    box.write("game.exe", exe.bytes());
    std::vector<std::string> args = c.args;
    args.push_back("game.exe");
    Outcome outcome = box.run(args);
    std::string expected = lines({});
    Tree files;
    for (int i : c.taken) {
      const auto& [name, data] = stored[i];
      // `taken` lists its indexes in stored order, which is the order of the report; an unsorted
      // row would fail.
      expected += std::string(countField(static_cast<int64_t>(data.size()))) + " " + name +
                  std::string(kEol);
      std::string path = name;
      std::replace(path.begin(), path.end(), '\\', '/');
      files["work/game.dir/" + path] = data;
    }
    expected += extractionSummary(c.bytes, c.count) + std::string(kEol);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.err, c.err);
    // A pattern without a match is enough for status 1, even if another pattern took an entry.
    EXPECT_EQ(outcome.status, c.err.empty() ? 0 : 1);
    Tree written;
    for (const auto& [path, bytes] : box.tree()) {
      // Only files are collected, so this compares what was extracted and leaves the directories
      // made on the way out of account.
      if (path.starts_with("work/game.dir/") && !path.ends_with("/")) written[path] = bytes;
    }
    EXPECT_EQ(written, files);
  }
}

TEST(OptionMode, SkipExistingAndQuiet) {
  const std::string sample = fixture::sampleGame().bytes();
  Sandbox box;
  box.write("game.exe", sample);
  fs::create_directories(box.work() / "game.dir");
  // The text differs from the sample's readme.txt, so the check below can tell a kept file from a
  // rewritten one.
  box.write("game.dir/readme.txt", "mine");

  Outcome kept = box.run({"--skip-existing", "game.exe"});
  // The skipped file still counts in the summary, 199 bytes and 5 files, which therefore tells of
  // the entries taken and not of the files written.
  EXPECT_EQ(kept.out, lines({"       70 media\\title.bmp", "       52 media\\sounds\\click.wav",
                             "        0 saves\\scores.dat", "       38 scripts\\level one.dba",
                             "       39 readme.txt", "          (not written: exists)",
                             extractionSummary("      199", "        5")}));
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(readFile(box.work() / "game.dir" / "readme.txt"), "mine");
  EXPECT_EQ(box.tree().at("work/game.dir/media/title.bmp"),
            sampleFiles("work/game.dir").at("work/game.dir/media/title.bmp"));

  // Quiet: a run where nothing went wrong says nothing; keeping a file was asked for.
  Outcome quietKept = box.run({"--quiet", "--skip-existing", "game.exe"});
  EXPECT_EQ(quietKept.out, "");
  EXPECT_EQ(quietKept.status, 0);

  // Quiet with a problem: only the entry that went wrong, without banner or summary.
  Executable cut;
  Record last = entry("last.bin", std::string(50, 'L'));
  last.dataLength = 100;
  cut.entries = {entry("first.txt", "1"), last};
  box.write("cut.exe", cut.bytes());
  Outcome quietCut = box.run({"--quiet", "cut.exe"});
  // An extraction under --quiet tells its problem on standard output, in the report's own form. A
  // quiet listing, below, keeps standard output for the names and moves the problem to standard
  // error.
  EXPECT_EQ(quietCut.out, "      100 last.bin" + std::string(kEol) +
                              "          (cut short: 42 bytes missing)" + std::string(kEol));
  EXPECT_EQ(quietCut.status, 1);

  // A quiet listing is the names alone, for scripts, and what went wrong on standard error.
  Outcome quietList = box.run({"--quiet", "--list", "cut.exe"});
  EXPECT_EQ(quietList.out, lines({"first.txt", "last.bin"}));
  EXPECT_EQ(quietList.err, "morvik: last.bin: cut short: 42 bytes missing" + std::string(kEol));
  EXPECT_EQ(quietList.status, 1);
  Outcome quietMissing = box.run({"--quiet", "--list", "none.exe"});
  EXPECT_EQ(quietMissing.out, "");
  EXPECT_EQ(quietMissing.err, trouble("none.exe", kNoFile));
  EXPECT_EQ(quietMissing.status, 2);
}

TEST(OptionMode, SeveralInputsInTurnEachIntoItsOwnDirectory) {
  const std::string sample = fixture::sampleGame().bytes();
  Executable cut;
  Record last = entry("last.bin", std::string(50, 'L'));
  last.dataLength = 100;
  cut.entries = {entry("first.txt", "1"), last};
  const std::string eol(kEol);
  Sandbox box;
  box.write("a.exe", sample);
  fs::create_directory(box.work() / "sub");
  box.write("sub/b.exe", sample);
  box.write("cut.exe", cut.bytes());

  const Outcome listed = box.run({"--list", "a.exe", "sub/b.exe"});
  // With several inputs each report gets a heading, and an empty line parts it from the one
  // before. kSampleReport ends in a line end already, so a single further `eol` makes that empty
  // line.
  EXPECT_EQ(listed.out, "a.exe:" + eol + kSampleReport + eol + "sub/b.exe:" + eol + kSampleReport);
  EXPECT_EQ(listed.status, 0);

  // One input missing in the middle: the others are extracted, and the worst status stands.
  const Tree before = box.tree();
  const Outcome extracted = box.run({"--quiet", "a.exe", "none.exe", "cut.exe", "sub/b.exe"});
  EXPECT_EQ(extracted.err, trouble("none.exe", kNoFile));
  // The worst of 0, 2, 1 and 0. The inputs after the missing one were still worked on, as the
  // trees below show.
  EXPECT_EQ(extracted.status, 2);
  Tree made = added(before, box.tree());
  EXPECT_EQ(made.at("work/a.dir/readme.txt"),
            sampleFiles("work/a.dir").at("work/a.dir/readme.txt"));
  // The directory comes from the file's base name and is made in the current directory: sub/b.exe
  // goes to b.dir, not to sub/b.dir.
  EXPECT_EQ(made.at("work/b.dir/readme.txt"),
            sampleFiles("work/b.dir").at("work/b.dir/readme.txt"));
  EXPECT_EQ(made.at("work/cut.dir/first.txt"), "1");
  EXPECT_FALSE(made.contains("work/a.dir/b.dir/"));
  // With the good input last, a status taken from the last input would be 0.
  EXPECT_EQ(box.run({"--list", "cut.exe", "a.exe"}).status, 1);

  // Two names that the look-up leads to one file, and so to one directory: the second is
  // refused rather than written over the first. (Windows takes no pattern for a name.)
  if (kPosix) {
    // In this directory ?.EXE can match a.exe alone, as cut.exe has three letters before the full
    // stop and b.exe lies in sub. Both arguments thus come to a.dir.
    const Outcome twice = box.run({"--quiet", "?.EXE", "a.exe"});
    EXPECT_EQ(twice.err, trouble("a.exe", "its output directory a.dir is an earlier input's"));
    EXPECT_EQ(twice.status, 2);
  }

  // In JSON every object names its input, and the end object, last, tells the process's status.
  const Outcome json = box.run({"--json", "--list", "a.exe", "cut.exe"});
  std::vector<Json> objects = jsonLines(json.out);
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.back(), (Json{{"type", "end"}, {"exit_status", 1}}));
  // The "end" object speaks for the whole run and has no "input", so it must go before the loop
  // reads that field.
  objects.pop_back();
  std::vector<std::string> inputs;
  for (const Json& object : objects) inputs.push_back(object["input"]);
  // Five entries and a summary for a.exe, two entries and a summary for cut.exe. Being cut short
  // adds no object of its own here.
  std::vector<std::string> expected(6, "a.exe");
  expected.insert(expected.end(), 3, "cut.exe");
  EXPECT_EQ(inputs, expected);

  // A listing or a test makes no directory: inputs of one base name go together there.
  box.write("sub/A.EXE", sample);
  for (const std::string mode : {"--list", "--test"}) {
    const Outcome sameName = box.run({mode, "a.exe", "sub/A.EXE"});
    EXPECT_EQ(sameName.err, "") << mode;
    EXPECT_EQ(sameName.status, 0) << mode;
    // The heading is looked for with the empty line before it, so it is the second input's heading
    // and not some other mention of the name.
    EXPECT_NE(sameName.out.find(eol + "sub/A.EXE:" + eol), std::string::npos) << sameName.out;
  }
}

TEST(OptionMode, WhereEachFileWentAndANameWrittenTwice) {
  Executable exe;
  // Three spellings of one directory, and the first and third entries are the same name but for
  // case. The first spelling met is the one that stays.
  exe.entries = {entry("Media\\a.bmp", "1"), entry("MEDIA\\b.bmp", "2"),
                 entry("media\\a.bmp", "3")};
  const std::string sep = kPosix ? "/" : "\\";
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Outcome json = box.run({"--json", "game.exe"});
  std::vector<Json> entries = jsonLines(json.out);
  // Three entries and the summary.
  ASSERT_EQ(entries.size(), 4u) << json.out;
  // The directory merges, as the game's file system had it: each file went below "Media".
  EXPECT_EQ(entries[0]["path"], "Media" + sep + "a.bmp");
  EXPECT_EQ(entries[1]["path"], "Media" + sep + "b.bmp");
  EXPECT_EQ(entries[2]["path"], "Media" + sep + "a.bmp");
  EXPECT_FALSE(entries[1].contains("replaces_earlier"));
  // The field is on the entry that does the replacing. Its counterpart, the first, cannot carry
  // it, as its line tells of a time before the third was read.
  EXPECT_EQ(entries[2]["replaces_earlier"], true);
  // Replacing an earlier entry is what the stored order asks for, so it is no failure.
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(readFile(box.work() / "game.dir" / "Media" / "a.bmp"), "3");

  // Over the tree written, the first a.bmp differs from the file that the second left.
  const Outcome lined = box.run({"--overwrite", "game.exe"});
  // This report shows the names as stored, MEDIA and media included. Where the files really went
  // is told by "path" in the JSON report alone.
  EXPECT_EQ(lined.out,
            lines({"        1 Media\\a.bmp", "        1 MEDIA\\b.bmp", "        1 media\\a.bmp",
                   "          (replaces an earlier entry of the same name)",
                   extractionSummary("        3", "        3")}));
  EXPECT_EQ(lined.status, 0);
  // Plain mode's report stays as it was.
  EXPECT_EQ(box.run({"game.exe"}).out.find("replaces"), std::string::npos);
}

TEST(OptionMode, StdoutSendsTheBytesOfTheEntriesTaken) {
  const fixture::Executable sample = fixture::sampleGame();
  Executable cut;
  Record last = entry("last.bin", std::string(50, 'L'));
  last.dataLength = 100;  // the footer and trailer are read as its data, then zero bytes
  cut.entries = {entry("first.txt", "1"), last};
  Sandbox box;
  box.write("game.exe", sample.bytes());
  box.write("cut.exe", cut.bytes());
  const Tree before = box.tree();
  std::string all;
  // The entries' bytes follow each other in stored order, with nothing between them.
  for (const Record& record : sample.entries) all += record.data;
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  // The last 8 bytes are the footer and trailer. They make up the cut entry's data after its own
  // 50, and 42 zero bytes fill it to the claimed 100, so sizes on standard output stay as the
  // records claim.
  const std::string cutBytes = cut.bytes();
  const Case cases[] = {
      {{"--stdout", "game.exe"}, all, "", 0},
      {{"--stdout", "--include", "readme.txt", "game.exe"}, sample.entries.back().data, "", 0},
      {{"--stdout", "--include", "*.wav", "--include", "none", "game.exe"},
       sample.entries[1].data,
       "morvik: --include 'none' matched no entry" + std::string(kEol),
       1},
      {{"--stdout", "cut.exe"},
       "1" + std::string(50, 'L') + cutBytes.substr(cutBytes.size() - 8) + std::string(42, '\0'),
       "morvik: last.bin: cut short: 42 bytes missing" + std::string(kEol),
       1},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    SCOPED_TRACE(what);
    // All the cases share one sandbox, which works because none of them may change it; the one
    // snapshot taken at the start serves them all.
    const Outcome outcome = box.run(c.args);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(box.tree(), before) << "--stdout makes nothing";
  }
}

TEST(OptionMode, StdoutIntoAPipeThatClosesEarlyEndsTheRunAndMakesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "no background runs on this host";
#else
  Executable exe;
  // 16 MiB is far more than a pipe holds, so the program is still writing when the reading end is
  // closed. A small entry could be sent whole, and the run would end with no trouble at all.
  exe.entries = {entry("big.bin", std::string(std::size_t{16} << 20, 'b'))};
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Tree before = box.tree();
  Background run = box.start({"--stdout", "game.exe"});
  ASSERT_EQ(run.unstarted, "");
  char some[16];
  // Waiting for the first bytes makes sure that output has begun before the pipe is closed;
  // otherwise the test might only show how the program starts with a closed one.
  ASSERT_EQ(::read(run.output, some, sizeof some), static_cast<ssize_t>(sizeof some));
  EXPECT_EQ(std::string(some, sizeof some), std::string(sizeof some, 'b'));
  ::close(std::exchange(run.output, -1));
  // As cat and tar do: the run ends by SIGPIPE, or with status 2 where that is ignored.
  const Ending ending = finish(run);
  // Either ending is accepted, since how SIGPIPE is handled is inherited from whoever started the
  // test.
  EXPECT_TRUE(ending.signal == SIGPIPE || ending.status == 2)
      << ending.signal << " " << ending.status;
  EXPECT_EQ(box.tree(), before);
#endif
}

TEST(PlainMode, ANameWithASlashIsAPath) {
  if (!kPosix) GTEST_SKIP() << "on Windows a plain-mode name holds no path";
  const std::string sample = fixture::sampleGame().bytes();
  Sandbox box;
  fs::create_directory(box.work() / "sub");
  box.write("sub/game.exe", sample);
  const std::string expected =
      report({"       70 media\\title.bmp", "       52 media\\sounds\\click.wav",
              "        0 saves\\scores.dat", "       38 scripts\\level one.dba",
              "       39 readme.txt", summary("00000200", "      199", "        5")});
  const Tree before = box.tree();

  // The argument is in capitals while the disk has sub/game.exe, so the look-up has to disregard
  // case in the directory as well as in the file's name.
  Outcome listed = box.run({"-L", "SUB/GAME.EXE"});
  EXPECT_EQ(listed.out, expected);
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(box.tree(), before);

  Outcome extracted = box.run({"SUB/GAME.EXE"});
  EXPECT_EQ(extracted.out, expected);
  EXPECT_EQ(extracted.status, 0);
  // The output goes to the current directory and not beside the input, and takes the spelling on
  // disk: game.dir, though GAME.EXE was asked for.
  EXPECT_EQ(added(before, box.tree()), sampleFiles("work/game.dir"));
}

TEST(OptionMode, ABackslashInTheInputsNameNeverPartsTheOutputDirectory) {
  if (!kPosix) GTEST_SKIP() << "on Windows a backslash separates the path itself";
  Sandbox box;
  box.write("a\\b.exe", fixture::sampleGame().bytes());
  // This directory is a trap: if the backslash were taken as a separator when the output path is
  // made, the files would land in it. It has to be empty at the end.
  fs::create_directory(box.work() / "a");
  Outcome outcome = box.run({"--", "a\\b.exe"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  // On POSIX the backslash is an ordinary character of the input's name. The output directory is
  // still named from the part after it, b.dir and not a\b.dir.
  EXPECT_TRUE(fs::is_directory(box.work() / "b.dir" / "media"));
  EXPECT_TRUE(fs::is_empty(box.work() / "a"));
}

TEST(Names, DecodedByTheCharsetOnDiskAndInTheReport) {
  if (!kPosix) GTEST_SKIP() << "Windows keeps stored names in its own code page";
  struct Case {
    const char* what;
    std::vector<std::string> options;  // "--" alone for no charset: option mode all the same
    std::string stored;
    std::string onDisk;  // below the output directory
    std::string shown;   // in the report
  };
  // On disk, bytes without a meaning in Windows-1252 become the control characters of the same
  // number, and the report shows each as "?". In Shift-JIS 95 5C is one character, so no directory
  // is made. A byte that is invalid in UTF-8 moves to 0xF700 plus its value: FF gives U+F7FF.
  // "raw" passes bytes through on disk and in the report. Charset names are taken in either case
  // and also as a bare number, 949.
  const Case cases[] = {
      {"Windows-1252 by default",
       {"--"},
       "caf\xE9 \xFC\xDF.txt",
       "caf\u00E9 \u00FC\u00DF.txt",
       "caf\u00E9 \u00FC\u00DF.txt"},
      {"the bytes Windows-1252 leaves undefined",
       {"--"},
       "\x81\x8D\x8F\x90\x9D.bin",
       "\u0081\u008D\u008F\u0090\u009D.bin",
       "?????.bin"},
      {"Cyrillic",
       {"--charset", "windows-1251"},
       "\xCF\xF0\xE8\xE2\xE5\xF2.txt",
       "\u041F\u0440\u0438\u0432\u0435\u0442.txt",
       "\u041F\u0440\u0438\u0432\u0435\u0442.txt"},
      {"Shift-JIS with a second byte of 0x5C: one file",
       {"--charset=CP932"},
       "\x95\x5C.txt",
       "\u8868.txt",
       "\u8868.txt"},
      {"invalid UTF-8",
       {"--charset", "utf-8"},
       "a\xFF"
       "b",
       "a\uF7FF"
       "b",
       "a\uF7FF"
       "b"},
      {"raw", {"--charset", "raw"}, "caf\xE9.txt", "caf\xE9.txt", "caf\xE9.txt"},
      {"Greek",
       {"--charset", "windows-1253"},
       "\xE1\xE2\xE3.txt",
       "\u03B1\u03B2\u03B3.txt",
       "\u03B1\u03B2\u03B3.txt"},
      {"Turkish",
       {"--charset", "windows-1254"},
       "\xFE\xF0.txt",
       "\u015F\u011F.txt",
       "\u015F\u011F.txt"},
      {"Hebrew",
       {"--charset", "windows-1255"},
       "\xF9\xEC\xE5\xED.txt",
       "\u05E9\u05DC\u05D5\u05DD.txt",
       "\u05E9\u05DC\u05D5\u05DD.txt"},
      {"Arabic",
       {"--charset", "windows-1256"},
       "\xD3\xE1\xC7\xE3.txt",
       "\u0633\u0644\u0627\u0645.txt",
       "\u0633\u0644\u0627\u0645.txt"},
      {"Baltic",
       {"--charset", "windows-1257"},
       "\xE0\xE8.txt",
       "\u0105\u010D.txt",
       "\u0105\u010D.txt"},
      {"Vietnamese",
       {"--charset", "windows-1258"},
       "\xD0\xF0.txt",
       "\u0110\u0111.txt",
       "\u0110\u0111.txt"},
      {"Thai", {"--charset", "cp874"}, "\xA1\xA2.txt", "\u0E01\u0E02.txt", "\u0E01\u0E02.txt"},
      {"Simplified Chinese",
       {"--charset", "gbk"},
       "\xD6\xD0\xCE\xC4.txt",
       "\u4E2D\u6587.txt",
       "\u4E2D\u6587.txt"},
      {"Korean",
       {"--charset", "949"},
       "\xC7\xD1\xB1\xDB.txt",
       "\uD55C\uAE00.txt",
       "\uD55C\uAE00.txt"},
      {"Traditional Chinese",
       {"--charset", "big5"},
       "\xA4\xA4\xA4\xE5.txt",
       "\u4E2D\u6587.txt",
       "\u4E2D\u6587.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Executable exe;
    exe.entries = {entry(c.stored, "x")};
    Sandbox box;
    box.write("names.exe", exe.bytes());
    std::vector<std::string> args = c.options;
    args.push_back("names.exe");
    Outcome outcome = box.run(args);
    EXPECT_EQ(outcome.out, lines({"        1 " + c.shown,
                                  extractionSummary("        1", "        1", "names.dir")}));
    EXPECT_EQ(outcome.status, 0);
    const Tree tree = box.tree();
    // The tree before the run is written out instead of recorded. What remains must be exactly one
    // directory with one file in it, so a name wrongly split at a byte 5C would fail.
    EXPECT_EQ(added({{"work/", ""}, {"work/names.exe", exe.bytes()}}, tree),
              (Tree{{"work/names.dir/", ""}, {"work/names.dir/" + c.onDisk, "x"}}));
  }
}

/// Whether `dir` can hold a file named `name`: one made there is listed back under that name.
bool holdsName(const fs::path& dir, const fs::path& name) {
  std::error_code error;
  // Also false where something of that name exists already, so the removal below can only touch
  // the directory made here.
  if (!fs::create_directory(dir / name, error)) return false;
  bool listed = false;
  for (const fs::directory_entry& file : fs::directory_iterator(dir, error)) {
    // Making the directory can succeed under another spelling, so its name is read back and
    // compared.
    listed = listed || file.path().filename() == name;
  }
  // After the loop, so the directory is not changed while it is being listed, and before the test
  // takes its own files into account.
  fs::remove(dir / name, error);
  return listed;
}

/// The variable that sets the Unix locale's character set, as Wine passes it on.
std::string unixLocale() {
  // In the order in which POSIX lets them override each other. A variable that is set but empty
  // counts as not set, so the next one is tried.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(name) + "=" + value;
  }
  return "none set";
}

TEST(Names, ACyrillicGameExtractsUnderItsOwnNamesOnEveryHost) {
  // Windows too: with --charset the names go through its wide functions, whatever its own
  // code page.
  Executable exe;
  // The backslash between the two words is a real separator, so a directory and a file both need
  // Cyrillic names.
  exe.entries = {entry("\xCF\xF0\xE8\xE2\xE5\xF2\\\xF4\xE0\xE9\xEB.txt", "x")};
  Sandbox box;
  // Wine, which marks the programs it runs with variables of its own such as WINECONFIGDIR,
  // spells a wide name on the Unix side in the Unix locale's character set: in the C locale,
  // as on a machine without a LANG, no Cyrillic name can be made at all.
  if (!kPosix && std::getenv("WINECONFIGDIR") != nullptr &&
      !holdsName(box.work(), fs::path(u8"\u041F\u0440\u0438\u0432\u0435\u0442"))) {
    GTEST_SKIP() << "under Wine, whose Unix locale (" << unixLocale()
                 << ") cannot spell Cyrillic file names; run with LC_ALL=C.UTF-8";
  }
  box.write("names.exe", exe.bytes());
  Outcome outcome = box.run({"--charset", "windows-1251", "names.exe"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_NE(outcome.out.find("        1 \u041F\u0440\u0438\u0432\u0435\u0442\\"
                             "\u0444\u0430\u0439\u043B.txt"),
            std::string::npos)
      << outcome.out;
  // The u8 literals make the path from UTF-8. A plain string would be read in the code page on
  // Windows and name another file.
  EXPECT_EQ(readFile(box.work() / fs::path(u8"names.dir/\u041F\u0440\u0438\u0432\u0435\u0442/"
                                           u8"\u0444\u0430\u0439\u043B.txt")),
            "x");
}

TEST(OptionMode, HelpNamesEveryOption) {
  Sandbox box;
  // --frob is unknown, yet --help wins: the usage text comes out with status 0 and no complaint.
  Outcome outcome = box.run({"--help", "--frob"});
  EXPECT_TRUE(outcome.out.starts_with("Usage")) << outcome.out;
  for (const char* option : {"--list", "--test", "--output-dir", "--include", "--exclude",
                             "--skip-existing", "--json", "--quiet", "--charset", "--help",
                             "--version", "--remove", "--prune", "--force", "--dry-run"}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
  // POSIX output must hold no carriage return. On Windows an empty line is \r\n\r\n, so two line
  // feeds side by side would mean that an end was written without its carriage return.
  EXPECT_EQ(outcome.out.find(kPosix ? "\r" : "\n\n"), std::string::npos) << "line ends";
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

TEST(OptionMode, ANameOfMoreBytesThanTheFileSystemTakesIsToldTooLong) {
  // On a file system that counts bytes (ext4, tmpfs), as the host tells of the output
  // directory: 255 bytes are written, 256 are not.
  Executable exe;
  // One byte on either side of the limit, and different letters, so neither name can be taken for
  // a shortened form of the other.
  exe.entries = {entry(std::string(255, 'a'), "fits"), entry(std::string(256, 'b'), "long")};
  Sandbox box;
  box.write("game.exe", exe.bytes());
  const Outcome run = box.run({"--output-dir", "T", "game.exe"});
  // The name that is too long costs its own entry and lowers the status to 1, while the entry
  // before it is written in full.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readFile(box.work() / "T" / std::string(255, 'a')), "fits");
  EXPECT_NE(run.out.find("(not written: the name is too long for this system)"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace morvik
