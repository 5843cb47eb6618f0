#include "app/walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "app/console_report.h"
#include "app/problem_finder.h"
#include "archive/layout.h"
#include "expect_failure.h"
#include "fakes.h"
#include "fixture.h"
#include "host/failure.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;

// Runs the walk on an executable in list mode or against the recording interpreter.
struct WalkRun {
  explicit WalkRun(const Executable& exe, bool listOnly = true)
      : input(std::make_unique<fakes::MemoryFile>(exe.bytes())), listOnly(listOnly) {
    verdict = validateAppendedData(input);
  }

  std::string report() {
    Console console(device);
    ConsoleReport lines(console, Quiet::No);
    walkEntries(input, verdict.dataStart, {listOnly ? nullptr : &rig.extraction}, lines);
    return device.text;
  }

  fakes::OutputRig rig;
  fakes::MemoryFileSystem& disk = rig.disk;
  fakes::RecordingInterpreter& interpreter = rig.interpreter;
  InputFile input;
  bool listOnly;
  Verdict verdict;
  fakes::StringConsole device;
};

const std::string kRule(79, '-');

TEST(WalkEntries, ReportsEveryEntryAndTheSummary) {
  Executable exe;
  exe.entries = {entry("media\\intro.bmp", std::string(1234, 'b')), entry("readme.txt", "hi"),
                 entry("", "")};  // a stored name of one byte: an empty entry name
  WalkRun run(exe);
  EXPECT_EQ(run.report(),
            "     1234 media\\intro.bmp\r\n"
            "        2 readme.txt\r\n"
            "        0 \r\n" +
                kRule +
                "\r\n 00000200h - data starting address\r\n"
                "     1236 bytes\r\n"
                "        3 files\r\n");
  EXPECT_TRUE(run.interpreter.lines.empty());
}

TEST(WalkEntries, EmptyArchiveAndLeadDataBeyondTheEnd) {
  Executable empty;
  Executable skipsPastEnd;
  skipsPastEnd.lead2.dataLength = 100000;
  skipsPastEnd.entries = {entry("never.txt", "x")};
  const std::string summary = kRule +
                              "\r\n 00000200h - data starting address\r\n"
                              "        0 bytes\r\n"
                              "        0 files\r\n";
  EXPECT_EQ(WalkRun(empty).report(), summary);
  EXPECT_EQ(WalkRun(skipsPastEnd).report(), summary);
}

TEST(WalkEntries, LengthsThatLie) {
  Executable exe;
  Record wideName = entry("w.txt", "W");
  wideName.nameLength = 65536 + 6;  // only the low 16 bits count
  Record negative = entry("neg.txt", "");
  negative.dataLength = -5;  // shown as it is, consuming nothing
  Record huge = entry("big.bin", "");
  huge.dataLength = 2000000000;  // runs past the end of the file
  exe.entries = {wideName, negative, huge};
  WalkRun run(exe);
  EXPECT_EQ(run.report(),
            "        1 w.txt\r\n"
            "       -5 neg.txt\r\n"
            "%2000000000 big.bin\r\n"
            "          (cut short: 1999999992 bytes missing)\r\n" +
                kRule +
                "\r\n 00000200h - data starting address\r\n"
                "%1999999996 bytes\r\n"
                "        3 files\r\n");
}

TEST(WalkEntries, BadNameCountsEndTheRun) {
  for (int32_t nameLength : {0, -1, 0x8000, 0x10000}) {
    Executable exe;
    Record bad = entry("x.txt", "x");
    bad.nameLength = nameLength;
    exe.entries = {entry("first.txt", "1"), bad};
    WalkRun run(exe);
    expectFailure(
        ErrorNumber::IllegalFunctionCall, [&] { run.report(); }, std::to_string(nameLength));
    EXPECT_EQ(run.device.text, "        1 first.txt\r\n") << nameLength;
  }
}

TEST(WalkEntries, OptionModeReportsAnUnreadableRecordAndKeepsWhatCameBefore) {
  for (int32_t nameLength : {0, -1, 0x8000, 0x10000}) {
    SCOPED_TRACE(nameLength);
    Executable exe;
    Record bad = entry("x.txt", "x");
    bad.nameLength = nameLength;
    exe.entries = {entry("first.txt", "1"), bad};
    const int64_t badAt =
        exe.dataStart() + static_cast<int64_t>(fixture::recordBytes(exe.lead1).size() +
                                               fixture::recordBytes(exe.lead2).size() +
                                               fixture::recordBytes(exe.entries[0]).size());
    WalkRun run(exe, false);
    WalkSettings settings{&run.rig.extraction};
    settings.unreadable = RecordReader::Unreadable::EndsRecords;
    Console console(run.device, "\r\n", TextSpelling::HostCodePage, Console::Columns::Free);
    ConsoleReport lines(console, Quiet::No);
    walkEntries(run.input, run.verdict.dataStart, settings, lines);
    EXPECT_TRUE(run.device.text.starts_with(
        "        1 first.txt\r\n          (problem: the record at offset " + std::to_string(badAt) +
        " cannot be read, nor the rest of the file)\r\n" + kRule))
        << run.device.text;
    EXPECT_EQ(run.disk.files.at("GAME.dir\\first.txt"), "1");
  }
}

TEST(WalkEntries, TestModeReadsEveryByteAndTellsWhereAReadFailed) {
  Executable exe;
  exe.entries = {entry("a.txt", "aaaaa"), entry("big.bin", std::string(200000, 'b')),
                 entry("c.txt", "c")};
  const int64_t bigData = exe.dataStart() +
                          static_cast<int64_t>(fixture::recordBytes(exe.lead1).size() +
                                               fixture::recordBytes(exe.lead2).size() +
                                               fixture::recordBytes(exe.entries[0]).size()) +
                          4 + 8 + 4;
  for (int64_t bad : {bigData + 70000, bigData + 5}) {
    SCOPED_TRACE(bad);
    InputFile input(std::make_unique<fakes::MemoryFile>(exe.bytes(), bad));
    const Verdict verdict = validateAppendedData(input);
    fakes::StringConsole device;
    Console console(device, "\n", TextSpelling::HostCodePage, Console::Columns::Free);
    ConsoleReport lines(console, Quiet::No);
    ProblemFinder finder(lines);
    WalkSettings settings;
    settings.readData = true;
    walkEntries(input, verdict.dataStart, settings, finder);
    EXPECT_EQ(device.text,
              "        5 a.txt\n   200000 big.bin\n"
              "          (problem: the data cannot be read at offset " +
                  std::to_string(bad) + ")\n        1 c.txt\n" + kRule +
                  "\n 00000200h - data starting address\n   200006 bytes\n"
                  "        3 files\n1 problem found.\n");
  }
}

TEST(WalkEntries, AFailureNamesItsEntryAndWhatTheExtractionWasMaking) {
  struct Case {
    const char* what;
    Executable exe;
    std::function<void(fakes::OutputRig&)> spoil;
    bool badData;  // a read of the data "QQQQQ" fails
    ErrorNumber number;
    std::string path;  // empty for the input's, which its reader names
    int64_t index;     // of the entry it names
  };
  const std::string deep(120, 'd');
  Executable two;
  two.entries = {entry("Media\\b.txt", "QQQQQ"), entry("a.txt", "1")};
  Executable tooDeep;
  tooDeep.entries = {entry("a.txt", "1"), entry(deep + "\\b.txt", "2")};
  const std::vector<Case> cases = {
      {"the disk fills", two, [](fakes::OutputRig& rig) { rig.disk.fullForAll = 0; }, false,
       ErrorNumber::DiskFull, "GAME.dir/Media/b.txt", 0},
      {"a directory's line is too long", tooDeep, nullptr, false, ErrorNumber::IllegalFunctionCall,
       "GAME.dir/" + deep, 1},
      {"the input cannot be read", two, nullptr, true, ErrorNumber::DeviceIoError, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::OutputRig rig;
    rig.out.shown = "GAME.dir";
    rig.out.separator = '/';
    if (c.spoil) c.spoil(rig);
    const std::string bytes = c.exe.bytes();
    const int64_t bad = c.badData ? static_cast<int64_t>(bytes.find("QQQQQ")) : -1;
    InputFile input(std::make_unique<fakes::MemoryFile>(bytes, bad));
    const Verdict verdict = validateAppendedData(input);
    fakes::StringConsole device;
    Console console(device);
    ConsoleReport lines(console, Quiet::No);
    const std::optional<Failure> failure =
        failureOf([&] { walkEntries(input, verdict.dataStart, {&rig.extraction}, lines); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number, c.number);
    EXPECT_EQ(failure->path, c.path);
    ASSERT_TRUE(failure->entry);
    EXPECT_EQ(failure->entry->index, c.index);
    // As the host spells it: without the stored name's NUL.
    const std::string& stored = c.exe.entries[c.index].name;
    EXPECT_EQ(failure->entry->name, stored.substr(0, stored.size() - 1));
  }
}

TEST(WalkEntries, MemoryThatRunsOutInAnEntryIsAFailureThatNamesIt) {
  // A sink whose second entry finds no memory for its directories.
  struct Starved final : EntrySink {
    void start() override {}
    void prepare(const EntryName& name) override {
      if (name.text() == "b.txt") throw std::bad_alloc();
    }
    Destination open(const EntryName&, int64_t) override { return {}; }
    Placement finish() override { return Placement::Written; }
    std::string_view placedPath() const override { return {}; }
  } starved;
  Executable exe;
  exe.entries = {entry("a.txt", "1"), entry("b.txt", "2")};
  WalkRun run(exe);
  Console console(run.device);
  ConsoleReport lines(console, Quiet::No);
  const std::optional<Failure> failure =
      failureOf([&] { walkEntries(run.input, run.verdict.dataStart, {&starved}, lines); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number, ErrorNumber::OutOfMemory);
  EXPECT_EQ(failure->site, Site::Start);
  EXPECT_EQ(failure->path, "");
  ASSERT_TRUE(failure->entry);
  EXPECT_EQ(failure->entry->index, 1);
  EXPECT_EQ(failure->entry->name, "b.txt");
}

TEST(WalkEntries, CountsPastSixteenBits) {
  Executable exe;
  exe.entries.assign(40000, entry("a", ""));
  WalkRun run(exe);
  EXPECT_TRUE(run.report().ends_with("    40000 files\r\n"));
}

TEST(WalkEntries, PreparesEachDirectoryPartOnceInOrderOfSighting) {
  // Media and media are one directory, as on the file system the game was made on.
  Executable exe;
  exe.entries = {entry("a.txt", "1"), entry("Media\\x", "2"), entry("media\\y", "3"),
                 entry("b.txt", "4"), entry("Media\\z", "5")};
  WalkRun run(exe, false);
  run.report();
  const std::string md = "if not exist \"GAME.dir\\nul\" md \"GAME.dir\"";
  const std::vector<std::string> expected = {
      md,
      md,
      "cd \"GAME.dir\"",
      "cd ..",  // the empty directory part
      md,
      "cd \"GAME.dir\"",
      "if not exist \"Media\\nul\" md \"Media\"",
      "cd ..",
  };
  // New files are made where they go, with no line of their own.
  EXPECT_EQ(run.interpreter.lines, expected);
  EXPECT_EQ(run.disk.files, (std::map<std::string, std::string>{{"GAME.dir\\a.txt", "1"},
                                                                {"GAME.dir\\Media\\x", "2"},
                                                                {"GAME.dir\\Media\\y", "3"},
                                                                {"GAME.dir\\b.txt", "4"},
                                                                {"GAME.dir\\Media\\z", "5"}}));
}

TEST(WalkEntries, ExtractsEveryEntryBeyondSixtyFourDirectories) {
  Executable exe;
  for (int i = 0; i < 70; ++i) exe.entries.push_back(entry(std::to_string(i) + "d\\f", "x"));
  WalkRun run(exe, false);
  run.report();
  EXPECT_EQ(run.disk.files.size(), 70u);
  EXPECT_EQ(run.disk.files.at("GAME.dir\\69d\\f"), "x");
}

TEST(WalkEntries, SameReportInBothModesWithANoteForUnwrittenEntries) {
  Executable exe;
  exe.entries = {entry("..\\evil.txt", "e"), entry("good.txt", "g")};
  WalkRun list(exe, true), extract(exe, false);
  const std::string listed = list.report();
  EXPECT_EQ(extract.report(),
            "        1 ..\\evil.txt\r\n"
            "          (not written: unsafe name)\r\n" +
                listed.substr(listed.find("        1 good.txt")));
  EXPECT_TRUE(list.interpreter.lines.empty());  // list mode makes nothing, not even GAME.dir
}

}  // namespace
}  // namespace morvik
