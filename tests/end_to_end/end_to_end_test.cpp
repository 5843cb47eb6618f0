// The built program on refusals and in list mode, its output compared byte for byte.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;
using namespace sandbox;

// Puts a sound entry ahead of the given one, so the expected reports show that the entries before
// a bad record are still listed.
Executable oneEntry(Record record) {
  Executable exe;
  exe.entries = {entry("first.txt", "1"), std::move(record)};
  return exe;
}

TEST(EndToEnd, RefusalsAndReports) {
  Executable leadName256;
  // The drive and backslash are 3 characters, and 253 more make a name of 256.
  leadName256.lead1.name = "C:\\" + std::string(253, 'x');
  Executable trailerPastEnd;
  // Points one byte beyond the file's size, so the position itself is out of range whatever the
  // file holds.
  trailerPastEnd.trailer = static_cast<int32_t>(Executable().bytes().size()) + 1;
  Record zeroCount = entry("x", "x");
  // The count is set apart from the name, so the record still carries its one-character name while
  // its header claims none.
  zeroCount.nameLength = 0;
  Record negativeCount = entry("x", "x");
  negativeCount.nameLength = -1;
  Executable skipBelowZero;
  // A negative length makes the skip over the lead data go backwards, past the start of the file,
  // which is reported as a bad record number.
  skipBelowZero.lead2.dataLength = -100000;
  Record runsPastTheEnd = entry("last.bin", std::string(50, 'L'));
  // The record claims 100 bytes but brings 50. The 8 bytes that follow it in the file are counted
  // as data too, so the report tells 100 - 58 = 42 missing.
  runsPastTheEnd.dataLength = 100;
  const std::string longName(75, 'N');
  const std::string failureAt = "in line 0 of module MORVIK   at address ";

  // An empty `file` means nothing is written to the sandbox, and an empty `err` means standard
  // error must stay silent.
  struct Case {
    const char* what;
    std::string file;  // the input's name on disk, "" for none
    std::string bytes;
    std::vector<std::string> args;
    std::string expected;
    int status;
    std::string err = "";  // standard error
  };
  const std::string eol(kBuiltForTraits.lineEnd);  // of standard error's lines
  const std::string optionHint =
      "Option mode, with a long option first: see 'morvik --help'." + eol;
  // The status tells the outcomes apart: 0 for the usage text, 1 for a listing that reached its
  // summary with a cut entry, 2 for refusals and failures. The cut entry still counts with its
  // claimed length, so the total is 1 + 100 = 101.
  const Case cases[] = {
      {"no argument",
       "",
       "",
       {},
       report(
           {"Usage:", "MORVIK filename.exe", "filename.exe must be created by DarkBasic classic"}),
       0,
       optionHint},
      {"blanks only",
       "",
       "",
       {"  ", " "},
       report(
           {"Usage:", "MORVIK filename.exe", "filename.exe must be created by DarkBasic classic"}),
       0,
       optionHint},
      {"missing file", "", "", {"nothere.exe"}, report({"NOTHERE.EXE - file not found"}), 2},
      {"missing, quoted",
       "",
       "",
       {"\"my game.exe\""},
       report({"\"MY GAME.EXE\" - file not found"}),
       2},
      {"-L alone is a name",
       "",
       "",
       {"-L"},
       report({"-L - file not found"}),
       2,
       "Try 'morvik --help'." + eol},
      {"Windows' way to ask for help",
       "",
       "",
       {"/?"},
       report({"/? - file not found"}),
       2,
       "Try 'morvik --help'." + eol},
      {"an option after the name",
       "game.exe",
       "",
       {"game.exe", "--list"},
       report({"GAME.EXE --LIST - file not found"}),
       2,
       "Try 'morvik --help'." + eol},
      {"one quote", "", "", {"\""}, report({"\" - file not found"}), 2},
      {"long name", "", "", {longName}, report({longName, " - file not found"}), 2},
      {"drive letter",
       "",
       "",
       {"c:game.exe"},
       report({"Do not use drive letter or path in file name:", "C:GAME.EXE"}),
       2},
      {"path",
       "",
       "",
       {"\"..\\game.exe\""},
       report({"Do not use drive letter or path in file name:", "\"..\\GAME.EXE\""}),
       2},
      {"3 bytes",
       "tiny.exe",
       "MZ\x90",
       {"tiny.exe"},
       report({"TINY.EXE - not created by DarkBasic"}),
       2},
      {"trailer past the end",
       "far.exe",
       trailerPastEnd.bytes(),
       {"far.exe"},
       report({"FAR.EXE - not created by DarkBasic"}),
       2},
      {"lead name of 256 shows the name on disk",
       "lead.exe",
       leadName256.bytes(),
       {"-l", "LEAD.EXE"},
       report({kTakesSpellingOnDisk ? "lead.exe - not created by DarkBasic"
                                    : "LEAD.EXE - not created by DarkBasic"}),
       2},
      {"zero name count",
       "zero.exe",
       oneEntry(zeroCount).bytes(),
       {"-L", "zero.exe"},
       report({"        1 first.txt", "", "Illegal function call " + failureAt + "0201:0000"}),
       2},
      {"negative name count",
       "neg.exe",
       oneEntry(negativeCount).bytes(),
       {"-L", "neg.exe"},
       report({"        1 first.txt", "", "Illegal function call " + failureAt + "0201:0000"}),
       2},
      {"lead skip below zero",
       "skip.exe",
       skipBelowZero.bytes(),
       {"-L", "skip.exe"},
       report({"", "Bad record number " + failureAt + "0103:0000"}),
       2},
      {"record past the end",
       "cut.exe",
       oneEntry(runsPastTheEnd).bytes(),
       {"-L", "cut.exe"},
       report({"        1 first.txt", "      100 last.bin",
               "          (cut short: 42 bytes missing)",
               summary("00000200", "      101", "        2")}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    if (!c.file.empty()) box.write(c.file, c.bytes);
    // Taken after the input is written, so the comparison at the end sees only what the run itself
    // changed.
    const Tree before = box.tree();
    Outcome outcome = box.run(c.args);
    EXPECT_EQ(outcome.out, c.expected);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(box.tree(), before) << "list mode and refusals create nothing";
  }
}

TEST(EndToEnd, ADirectoryIsNotAnInput) {
  Sandbox box;
  // The name exists, so a check for mere existence would accept it; the run has to report it as a
  // missing file.
  fs::create_directory(box.work() / "game.exe");
  EXPECT_EQ(box.run({"game.exe"}).out, report({"GAME.EXE - file not found"}));
}

TEST(EndToEnd, TheFailureReportWaitsForAKeyOnATerminal) {
  if (!kFileLimitsAndTerminals) GTEST_SKIP() << "no terminal to run on";
  Record negativeCount = entry("x", "x");
  negativeCount.nameLength = -1;
  Sandbox box;
  box.write("BAD.EXE", oneEntry(negativeCount).bytes());
  // The same kind of failure as in the table above, where the output is captured and no prompt
  // follows. On a terminal the blank line and the prompt come in addition.
  Outcome outcome = box.runOnTerminal({"-L", "bad.exe"});
  // The machine may refuse a terminal even on a host that has them, which is no fault of the
  // program.
  if (!outcome.unstarted.empty()) GTEST_SKIP() << outcome.unstarted;
  EXPECT_EQ(outcome.out,
            report({"        1 first.txt", "",
                    "Illegal function call in line 0 of module MORVIK   at address 0201:0000", "",
                    "Hit any key to return to system"}));
  EXPECT_EQ(outcome.status, 2);
}

TEST(EndToEnd, AnInputBeyondTheFormatsAddressRange) {
  Sandbox box;
  box.write("HUGE.EXE", "");
  // 2147483648 bytes is one more than a signed 32-bit number can hold, the type the fixture uses
  // for the trailer's position.
  fs::resize_file(box.work() / "HUGE.EXE", uint64_t{1} << 31);  // sparse: costs no disk
  EXPECT_EQ(box.run({"huge.exe"}).out, report({"HUGE.EXE - not created by DarkBasic"}));
}

TEST(EndToEnd, ListsTheBundledSample) {
  Sandbox box;
  box.write("GAME.EXE", readFile(MORVIK_SAMPLE));
  Outcome outcome = box.run({"-l", "game.exe"});
  // The sizes add up to 70 + 52 + 0 + 38 + 39 = 199, and the empty scores.dat counts among the 5
  // entries.
  EXPECT_EQ(outcome.out,
            report({"       70 media\\title.bmp", "       52 media\\sounds\\click.wav",
                    "        0 saves\\scores.dat", "       38 scripts\\level one.dba",
                    "       39 readme.txt", summary("00000200", "      199", "        5")}));
  EXPECT_EQ(outcome.status, 0);
}

TEST(EndToEnd, TheBundledSampleIsTheFixturesSample) {
  // The sample on disk is a built copy, so a change to the fixture's layout or contents fails here
  // until the copy is made again.
  EXPECT_EQ(readFile(MORVIK_SAMPLE), fixture::sampleGame().bytes())
      << "rebuild it: build/tests/make_sample sample/GAME.EXE";
}

TEST(EndToEnd, ControlBytesInAStoredNameAreShownAsQuestionMarks) {
  std::string allControls;
  // Values 1 to 31 are 31 characters and 0x7f makes 32, which is why 32 question marks are
  // expected. Zero is left out.
  for (char c = 1; c < 32; ++c) allControls += c;
  allControls += '\x7f';
  Executable exe;
  exe.entries = {entry("cr\rlf\nesc\x1b[2Jdel\x7f.txt", "x"), entry(allControls, "y")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  const std::string first = "        1 cr?lf?esc?[2Jdel?.txt";
  const std::string second = "        1 " + std::string(32, '?');
  const std::string total = summary("00000200", "        2", "        2");
  EXPECT_EQ(box.run({"-L", "game.exe"}).out, report({first, second, total}));
  // Listing shows such names without remark. Extraction adds this line for each, leaves both files
  // unwritten and ends with status 1, while the summary still counts them.
  const std::string unsafe = "          (not written: unsafe name)";
  Outcome extracted = box.run({"game.exe"});
  EXPECT_EQ(extracted.out, report({first, unsafe, second, unsafe, total}));
  EXPECT_EQ(extracted.status, 1);
}

TEST(EndToEnd, TheLookUpNeverTakesANameOnDiskThatHoldsAPathOrADrive) {
  if (!kTakesSpellingOnDisk) GTEST_SKIP() << "the host's names hold no \\ or :";
  const std::string bytes = fixture::sampleGame().bytes();
  // Both names would match the pattern `*.EXE` below, ignoring case, and both hold a valid game,
  // so only their spelling can rule them out.
  const std::string evil[] = {"..\\evil.exe", "c:evil.exe"};
  // First the two names stand alone and the pattern must find nothing. Then game.exe stands beside
  // them, and the look-up must pass over them and still reach it.
  for (bool another : {false, true}) {
    Sandbox box;
    for (const std::string& name : evil) box.write(name, bytes);
    if (another) box.write("game.exe", bytes);
    const Tree before = box.tree();
    Outcome outcome = box.run({"*.EXE"});
    Tree after = box.tree();
    if (another) {
      EXPECT_EQ(outcome.status, 0) << outcome.out;
      EXPECT_TRUE(after.contains("work/game.dir/readme.txt"));
      // What the extraction wrote is taken out of the second snapshot, so that the comparison
      // below shows whether anything else was touched.
      std::erase_if(after,
                    [](const auto& item) { return item.first.starts_with("work/game.dir/"); });
    } else {
      EXPECT_EQ(outcome.out, report({"*.EXE - file not found"}));
      EXPECT_EQ(outcome.status, 2);
    }
    EXPECT_EQ(after, before) << "another file: " << another;
  }
}

TEST(EndToEnd, AReportThatCannotBeWrittenEndsTheRunWithOneLineOnStandardError) {
  if (!kFileLimitsAndTerminals || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Executable many;  // a report longer than any output buffer: it fails in the middle of the run
  for (int i = 0; i < 2000; ++i) many.entries.push_back(entry(fixture::numbered("f", i), "x"));
  // Linux fails each write to /dev/full with ENOSPC. The system's own text for it is asked for
  // here, so the wording need not be fixed in the test.
  const std::string lost =
      "morvik: the report could not be written: " + std::string(std::strerror(ENOSPC)) + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // The first two reports are a few lines long and the last is far longer, so a loss must be
  // noticed at whatever point the output is really written.
  const Case cases[] = {
      {"usage", {}},
      {"refusal", {"nothere.exe"}},
      {"list", {"-L", "game.exe"}},
      {"extraction", {"many.exe"}},
  };
  RunOptions full;
  full.standardOutput = "/dev/full";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("GAME.EXE", fixture::sampleGame().bytes());
    box.write("MANY.EXE", many.bytes());
    Outcome outcome = box.run(c.args, full);
    // Usage, a good listing and a good extraction would end with 0; the lost report has to
    // override that.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, lost);
    // An extraction that breaks off midway must not leave its temporary file behind.
    for (const auto& [path, bytes] : box.tree()) {
      EXPECT_FALSE(path.ends_with(".tmp")) << path;
    }
  }
}

}  // namespace
}  // namespace morvik
