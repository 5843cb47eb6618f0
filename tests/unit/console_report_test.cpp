#include "app/console_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fakes.h"

namespace morvik {
namespace {

using Events = std::function<void(Report&)>;

/// Each text as one line of the plain-mode console.
std::string crlf(std::initializer_list<std::string> texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + "\r\n";
  return joined;
}

/// What the report writes for `events`, on an 80-column console with CR LF line ends.
std::string shown(bool quiet, const Events& events) {
  fakes::StringConsole device;
  Console console(device);
  ConsoleReport report(console, quiet ? Quiet::Yes : Quiet::No, ConsoleReport::Words::Dos);
  events(report);
  return device.text;
}

/// One entry's two events, as the walk sends them outside test mode.
void entry(Report& report, const ReportedEntry& e, Placement placement, int64_t missing = 0) {
  report.entryFound(e);
  report.entryDone(e, placement, missing);
}

const std::string kIndent(10, ' ');
const std::string kRule(79, '-');

TEST(ConsoleReport, EntryLineIsTheCountFieldABlankAndTheShownName) {
  const std::string n70(70, 'n'), n71(71, 'n'), n68(68, 'n'), n69(69, 'n');
  const std::string n69c1 = n69 + "\xc2\x85";  // 71 bytes, shown as 70
  const struct {
    const char* what;
    std::string name;
    int32_t size;
    std::string lines;
  } cases[] = {
      {"a plain name", "media\\title.bmp", 70, crlf({"       70 media\\title.bmp"})},
      {"a negative size", "neg.txt", -5, crlf({"       -5 neg.txt"})},
      {"a size of ten digits", "big.bin", 2000000000, crlf({"%2000000000 big.bin"})},
      {"a name that just fits", n70, 1, crlf({"        1 " + n70})},
      {"a name one too long starts the next line", n71, 1, crlf({"        1 ", n71})},
      {"behind a wide count field, 68 fit", n68, 2000000000, crlf({"%2000000000 " + n68})},
      {"behind a wide count field, 69 do not", n69, 2000000000, crlf({"%2000000000 ", n69})},
      {"the width is that of the shown name", n69c1, 1, crlf({"        1 " + n69 + "?"})},
      {"control bytes and DEL", "a\x1b[2J\r\x7f.txt", 3, crlf({"        3 a?[2J??.txt"})},
      {"a C1 control in UTF-8",
       "x\xc2\x9b"
       "31m",
       3, crlf({"        3 x?31m"})},
      {"an empty name", "", 0, crlf({"        0 "})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(false,
                    [&](Report& r) {
                      entry(r, {c.name, c.name, c.size, 600}, Placement::Listed);
                    }),
              c.lines);
  }
}

TEST(ConsoleReport, NotesBelowAnEntryAndWhichOfThemQuietModeShows) {
  const std::string line = "       20 cut.bin";
  const std::string cut = kIndent + "(cut short: 9 bytes missing)";
  const struct {
    const char* what;
    Placement placement;
    int64_t missing;
    std::string loud, quiet;
  } cases[] = {
      {"listed", Placement::Listed, 0, crlf({line}), ""},
      {"written", Placement::Written, 0, crlf({line}), ""},
      {"listed, cut short", Placement::Listed, 9, crlf({line, cut}), crlf({line, cut})},
      {"written, cut short", Placement::Written, 9, crlf({line, cut}), crlf({line, cut})},
      {"unsafe name", Placement::UnsafeName, 0,
       crlf({line, kIndent + "(not written: unsafe name)"}),
       crlf({line, kIndent + "(not written: unsafe name)"})},
      {"could not be made", Placement::CouldNotBeMade, 0,
       crlf({line, kIndent + "(not written: the file could not be made)"}),
       crlf({line, kIndent + "(not written: the file could not be made)"})},
      {"a link in the way", Placement::LinkInTheWay, 0,
       crlf({line, kIndent + "(not written: a link is in the way)"}),
       crlf({line, kIndent + "(not written: a link is in the way)"})},
      {"kept, which quiet mode does not show", Placement::Kept, 0,
       crlf({line, kIndent + "(not written: exists)"}), ""},
      {"kept and cut short", Placement::Kept, 9,
       crlf({line, cut, kIndent + "(not written: exists)"}), crlf({line, cut})},
      {"cut short and not written: the cut first", Placement::UnsafeName, 9,
       crlf({line, cut, kIndent + "(not written: unsafe name)"}),
       crlf({line, cut, kIndent + "(not written: unsafe name)"})},
  };
  const ReportedEntry cutBin{"cut.bin", "cut.bin", 20, 600};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Events events = [&](Report& r) { entry(r, cutBin, c.placement, c.missing); };
    EXPECT_EQ(shown(false, events), c.loud);
    EXPECT_EQ(shown(true, events), c.quiet);
  }
}

TEST(ConsoleReport, AReplacedEarlierEntryIsNamedWhereItsNameWasAnother) {
  // Plain mode keeps the DOS tool's silence over a name written twice, but not over a file
  // that the file system took for another name's, whose entry is lost otherwise.
  const std::string line = "        5 README.TXT";
  const std::string twice = kIndent + "(replaces an earlier entry of the same name)";
  const std::string other = kIndent + "(replaces an earlier entry of the same name: readme.txt)";
  const struct {
    const char* what;
    bool dos;
    std::string_view replaced;
    std::string lines;
  } cases[] = {
      {"option mode, one name twice", false, "README.TXT", crlf({line, twice})},
      {"option mode, another name", false, "readme.txt", crlf({line, other})},
      {"plain mode, one name twice", true, "README.TXT", crlf({line})},
      {"plain mode, another name", true, "readme.txt", crlf({line, other})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::StringConsole device;
    Console console(device);
    ConsoleReport report(console, Quiet::No,
                         c.dos ? ConsoleReport::Words::Dos : ConsoleReport::Words::Options);
    ReportedEntry upper{"README.TXT", "README.TXT", 5, 600, "README.TXT"};
    upper.replaced = c.replaced;
    entry(report, upper, Placement::Rewritten);
    EXPECT_EQ(device.text, c.lines);
  }
}

TEST(ConsoleReport, TestModeProblemsGetANoteEachQuietOrNot) {
  const ReportedEntry dup{"A.TXT", "A.TXT", 100, 600};
  const std::string line = "      100 A.TXT";
  const struct {
    const char* what;
    std::vector<Problem> problems;
    int64_t missing;
    std::string lines;
  } cases[] = {
      {"not placeable",
       {Problem::NotPlaceable},
       0,
       crlf({line, kIndent + "(problem: the name would not be placed)"})},
      {"same name",
       {Problem::SameName},
       0,
       crlf({line, kIndent + "(problem: an earlier entry has the same name)"})},
      {"file and directory",
       {Problem::FileAndDirectory},
       0,
       crlf({line, kIndent + "(problem: the name is a file and a directory)"})},
      {"cut short: one note, not two",
       {Problem::CutShort},
       42,
       crlf({line, kIndent + "(cut short: 42 bytes missing)"})},
      {"cut short first, right below the entry, then the others",
       {Problem::CutShort, Problem::NotPlaceable},
       42,
       crlf({line, kIndent + "(cut short: 42 bytes missing)",
             kIndent + "(problem: the name would not be placed)"})},
      {"two problems below one entry line",
       {Problem::SameName, Problem::FileAndDirectory},
       0,
       crlf({line, kIndent + "(problem: an earlier entry has the same name)",
             kIndent + "(problem: the name is a file and a directory)"})},
  };
  for (bool quiet : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (quiet ? ", quiet" : ""));
      EXPECT_EQ(shown(quiet,
                      [&](Report& r) {
                        r.entryFound(dup);
                        for (Problem p : c.problems) {
                          r.problem(dup, p, p == Problem::CutShort ? c.missing : 0);
                        }
                        r.entryDone(dup, Placement::Listed, c.missing);
                      }),
                c.lines);
    }
  }
}

TEST(ConsoleReport, BannerEntriesAndTheSummaryOfARun) {
  const ReportedEntry title{"media\\title.bmp", "media\\title.bmp", 70, 535};
  const ReportedEntry bad{"..\\evil.txt", "..\\evil.txt", 1, 605};
  const ReportedEntry kept{"saves\\scores.dat", "saves\\scores.dat", 0, 606};
  const ReportedEntry cut{"readme.txt", "readme.txt", 39, 606};
  const Events run = [&](Report& r) {
    r.banner();
    entry(r, title, Placement::Written);
    entry(r, bad, Placement::UnsafeName);
    entry(r, kept, Placement::Kept);
    entry(r, title, Placement::Written);
    entry(r, cut, Placement::Written, 12);
    r.summary({512, 180, 5, 1});
  };
  EXPECT_EQ(shown(false, run),
            crlf({"MORVIK 1.0 - lists and extracts the files inside DarkBasic classic executables",
                  kRule, "       70 media\\title.bmp", "        1 ..\\evil.txt",
                  kIndent + "(not written: unsafe name)", "        0 saves\\scores.dat",
                  kIndent + "(not written: exists)", "       70 media\\title.bmp",
                  "       39 readme.txt", kIndent + "(cut short: 12 bytes missing)", kRule,
                  " 00000200h - data starting address", "      180 bytes", "        5 files"}));
  // Quiet: no banner, no summary, and only the entries that went wrong.
  EXPECT_EQ(shown(true, run),
            crlf({"        1 ..\\evil.txt", kIndent + "(not written: unsafe name)",
                  "       39 readme.txt", kIndent + "(cut short: 12 bytes missing)"}));
}

TEST(ConsoleReport, SummaryOfCountsThatNeedTheWideField) {
  const Summary summary{0x7FFFFFFF, std::numeric_limits<int32_t>::min(), 1000000000, 1};
  EXPECT_EQ(shown(false, [&](Report& r) { r.summary(summary); }),
            crlf({kRule, " 7FFFFFFFh - data starting address", "%-2147483648 bytes",
                  "%1000000000 files"}));
}

TEST(ConsoleReport, RefusalsAndTheFailureQuietOrNot) {
  const std::string long64(60, 'N'), longName = long64 + ".EXE";  // 64: the phrase does not fit
  const std::string fits = std::string(59, 'N') + ".EXE";
  const struct {
    const char* what;
    Events events;
    std::string lines;
  } cases[] = {
      {"drive letter or path",
       [](Report& r) { r.refused(RefusalKind::DriveOrPath, "C:\\GAME.EXE", {}); },
       crlf({"Do not use drive letter or path in file name:", "C:\\GAME.EXE"})},
      {"not found", [](Report& r) { r.refused(RefusalKind::NotFound, "GAME.EXE", {}); },
       crlf({"GAME.EXE - file not found"})},
      {"not found, a control byte in the name",
       [](Report& r) {
         r.refused(RefusalKind::NotFound,
                   "GA\x1b"
                   "ME.EXE",
                   {});
       },
       crlf({"GA?ME.EXE - file not found"})},
      {"not found, a name that leaves room for the phrase",
       [&](Report& r) { r.refused(RefusalKind::NotFound, fits, {}); },
       crlf({fits + " - file not found"})},
      {"not found, a name too long for the phrase behind it",
       [&](Report& r) { r.refused(RefusalKind::NotFound, longName, {}); },
       crlf({longName, " - file not found"})},
      {"not created by DarkBasic",
       [](Report& r) { r.refused(RefusalKind::NotDarkBasic, "TINY.EXE", {}); },
       crlf({"TINY.EXE - not created by DarkBasic"})},
      {"not created by DarkBasic, a control byte in the name",
       [](Report& r) { r.refused(RefusalKind::NotDarkBasic, "T\x7fY.EXE", {}); },
       crlf({"T?Y.EXE - not created by DarkBasic"})},
      {"the failure, after a blank line",
       [](Report& r) { r.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite, 0x1C), {}); },
       crlf({"", "Disk full in line 0 of module MORVIK   at address 0402:001C"})},
      {"the failure of a number without a message",
       [](Report& r) { r.failed(Failure(static_cast<ErrorNumber>(99), Site::Start), {}); },
       crlf({"", "Unprintable error in line 0 of module MORVIK   at address 0001:0000"})},
  };
  for (bool quiet : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (quiet ? ", quiet" : ""));
      EXPECT_EQ(shown(quiet, c.events), c.lines);
    }
  }
}

}  // namespace
}  // namespace morvik
