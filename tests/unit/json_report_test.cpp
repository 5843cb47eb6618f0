/*
 * Hands made-up entries, problems, refusals, failures and summaries to a JSON report that writes
 * into an in-memory console, then parses the text back and compares it line by line. No archive is
 * read, so the expected sizes, offsets and hex are literals that must match the constants near the
 * top. The run mode and quietness given to the report decide which fields and which lines appear.
 * The last test also gives it a codec for the host's text and compares standard error with the
 * JSON.
 */
#include "app/json_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "fakes.h"
#include "host/host.h"

namespace morvik {
namespace {

using nlohmann::json;

/// Each line of `text` parsed back; every line must end in "\n" and hold one object.
std::vector<json> objects(const std::string& text) {
  std::vector<json> parsed;
  std::size_t start = 0;
  // `start` steps past each newline, so once none is left it equals the text's length only if the
  // last line was ended. Empty text gives no lines and passes. A malformed line makes `parse`
  // throw, which fails the calling test.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    parsed.push_back(json::parse(text.substr(start, end - start)));
    EXPECT_TRUE(parsed.back().is_object()) << text.substr(start, end - start);
  }
  EXPECT_EQ(start, text.size()) << "unterminated last line";
  return parsed;
}

// The size is 70 and the offset 535. The expected hex has 15 bytes, with a single 5c, because the
// doubled backslash here is one character in the name.
const ReportedEntry kTitle{"media\\title.bmp", "media\\title.bmp", 70, 535};
// The values come out as data_start, total_bytes, files and exit_status. They are passed through
// and not counted: `extractRun` reports six entries, and the line still says 5 files.
const Summary kSummary{512, 199, 5, 1};

/// Every placement of one entry, then the summary, as a run would report them.
std::string extractRun(bool quiet) {
  fakes::StringConsole out;
  JsonReport report(out, JsonReport::Run::Writes, quiet ? Quiet::Yes : Quiet::No);
  const Placement placements[] = {Placement::Written, Placement::Kept, Placement::UnsafeName,
                                  Placement::CouldNotBeMade, Placement::LinkInTheWay};
  for (Placement placement : placements) {
    report.entryFound(kTitle);
    report.entryDone(kTitle, placement, 0);
  }
  report.entryFound(kTitle);
  report.entryDone(kTitle, Placement::Written, 12);  // written, but cut short
  report.summary(kSummary);
  return out.text;
}

TEST(JsonReport, ARewrittenEntryNamesTheEntryWhoseFileItReplaced) {
  fakes::StringConsole out;
  JsonReport report(out, JsonReport::Run::Writes, Quiet::No);
  ReportedEntry upper{"README.TXT", "README.TXT", 5, 600, "README.TXT"};
  upper.replaced = "readme.txt";
  report.entryFound(upper);
  report.entryDone(upper, Placement::Rewritten, 0);
  const std::vector<json> lines = objects(out.text);
  // The found and done calls for one entry give a single line between them.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["written"], true);
  EXPECT_EQ(lines[0]["replaces_earlier"], true);
  EXPECT_EQ(lines[0]["path"], "README.TXT");
  EXPECT_EQ(lines[0]["replaces"], "readme.txt");
}

TEST(JsonReport, ExtractModeSaysWhetherEachEntryWasWrittenAndWhyNot) {
  const std::string text = extractRun(false);
  const std::vector<json> lines = objects(text);
  ASSERT_EQ(lines.size(), 7u);
  // Comparing whole objects also checks what is absent: a stray "reason", "missing" or "path"
  // would fail here. Inside the raw string the doubled backslash is JSON's own escape.
  EXPECT_EQ(lines[0], json::parse(R"({"type":"entry","name":"media\\title.bmp",
      "stored_hex":"6d656469615c7469746c652e626d70","size":70,"offset":535,"written":true})"));
  // Same order as the placements after the first in `extractRun`, so `reasons[i]` belongs to line
  // i + 1.
  const char* reasons[] = {"exists", "unsafe name", "could not be made", "link in the way"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i + 1]["written"], false);
    EXPECT_EQ(lines[i + 1]["reason"], reasons[i]);
    EXPECT_FALSE(lines[i + 1].contains("missing"));
  }
  EXPECT_EQ(lines[5]["written"], true);
  EXPECT_EQ(lines[5]["missing"], 12);
  EXPECT_FALSE(lines[5].contains("reason"));
  EXPECT_EQ(lines[6], json::parse(R"({"type":"summary","data_start":512,"total_bytes":199,
      "files":5,"exit_status":1})"));
  // "type" leads every line, for readers that only look at the start.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    // Checked on the raw text, because nlohmann's `json` sorts its keys and a parsed object no
    // longer shows which came first. The step to the next line relies on the text ending in a
    // newline.
    EXPECT_EQ(text.substr(at, 8), "{\"type\":") << text.substr(at, 40);
  }
}

TEST(JsonReport, QuietKeepsWhatWentWrongAndTheSummary) {
  // Of the seven lines of the full run two must go: the entry written whole and the one whose file
  // exists.
  const std::vector<json> lines = objects(extractRun(true));
  std::vector<std::string> kept;
  for (const json& line : lines) {
    // Each line is reduced to one phrase, so a single comparison covers both which lines are left
    // and their order; the entry cut short becomes "missing 12".
    kept.push_back(line["type"] == "summary" ? "summary"
                   : line.contains("reason") ? line["reason"].get<std::string>()
                                             : "missing " + line["missing"].dump());
  }
  // Keeping an existing file is what was asked: it did not go wrong.
  EXPECT_EQ(kept, (std::vector<std::string>{"unsafe name", "could not be made", "link in the way",
                                            "missing 12", "summary"}));
}

TEST(JsonReport, ListAndTestModeHaveNoWrittenFieldsAndReportProblems) {
  for (bool quiet : {false, true}) {
    fakes::StringConsole out;
    JsonReport report(out, JsonReport::Run::ReadsOnly, quiet ? Quiet::Yes : Quiet::No);
    // A negative size is reported as it stands: the expected line has -3.
    const ReportedEntry twice{"A.TXT", "A.TXT", -3, 600};
    report.entryDone(kTitle, Placement::Listed, 0);
    report.entryDone(twice, Placement::Listed, 7);
    report.problem(twice, Problem::SameName, 0);
    report.problem(twice, Problem::CutShort, 7);
    report.problem(twice, Problem::NotPlaceable, 0);
    report.problem(twice, Problem::FileAndDirectory, 0);
    report.summary(kSummary);

    std::vector<json> lines = objects(out.text);
    // Quiet drops only `kTitle`, which has nothing missing. With its line erased from the full
    // run, both runs must hold the same six lines, so one set of checks serves both.
    if (!quiet) {
      ASSERT_EQ(lines.size(), 7u);
      EXPECT_EQ(lines.front(), json::parse(R"({"type":"entry","name":"media\\title.bmp",
          "stored_hex":"6d656469615c7469746c652e626d70","size":70,"offset":535})"));
      lines.erase(lines.begin());
    }
    ASSERT_EQ(lines.size(), 6u) << "quiet " << quiet;
    EXPECT_EQ(lines[0], json::parse(R"({"type":"entry","name":"A.TXT","stored_hex":"412e545854",
        "size":-3,"offset":600,"missing":7})"));
    // A problem with 0 bytes missing has no "missing" key at all, while the one cut short below
    // carries its 7.
    EXPECT_EQ(lines[1], json::parse(R"({"type":"problem","name":"A.TXT",
        "stored_hex":"412e545854","problem":"same name"})"));
    EXPECT_EQ(lines[2]["problem"], "cut short");
    EXPECT_EQ(lines[2]["missing"], 7);
    EXPECT_EQ(lines[3]["problem"], "not placeable");
    EXPECT_EQ(lines[4]["problem"], "file and directory");
    EXPECT_FALSE(lines[4].contains("missing"));
    EXPECT_EQ(lines[5]["type"], "summary");
  }
}

TEST(JsonReport, NameThatIsNotUtf8StaysValidJsonAndTheHexKeepsItsBytes) {
  fakes::StringConsole out;
  JsonReport report(out, JsonReport::Run::Writes, Quiet::No);
  // CP437 bytes kept raw: 0x82 is e-acute there, and a lone lead byte at the end.
  const ReportedEntry raw{"caf\x82\\\"q\"\t\xc3", "caf\x82\\\"q\"\t\xc3", 1, 2};
  report.entryDone(raw, Placement::Written, 0);
  report.problem(raw, Problem::NotPlaceable, 0);
  const std::vector<json> lines = objects(out.text);
  ASSERT_EQ(lines.size(), 2u);
  for (const json& line : lines) {
    // Each of the two invalid bytes, 82 and c3, turns into U+FFFD (EF BF BD), so the name alone
    // can't give them back. The hex still holds all 10 stored bytes. The backslash, quotes and tab
    // survive because JSON escapes them.
    EXPECT_EQ(line["name"], "caf\xef\xbf\xbd\\\"q\"\t\xef\xbf\xbd");
    EXPECT_EQ(line["stored_hex"], "636166825c22712209c3");
  }
  // Valid UTF-8 goes out as it is, not as \u escapes.
  fakes::StringConsole utf8;
  JsonReport(utf8, JsonReport::Run::ReadsOnly, Quiet::No)
      .entryDone({"\xc3\xa9", "\xc3\xa9", 0, 0}, Placement::Listed, 0);
  // Searched in the raw text, since parsing would turn an escape into the same two bytes and hide
  // the difference.
  EXPECT_NE(utf8.text.find("\"name\":\"\xc3\xa9\""), std::string::npos) << utf8.text;
}

TEST(JsonReport, RefusalsAndTheFailureAreOneObjectEachQuietOrNot) {
  for (bool quiet : {false, true}) {
    fakes::StringConsole out;
    JsonReport report(out, JsonReport::Run::Writes, quiet ? Quiet::Yes : Quiet::No);
    report.refused(RefusalKind::DriveOrPath, "C:\\GAME.EXE", {});
    report.refused(RefusalKind::PermissionDenied, "game.exe", {"game.exe", "Permission denied"});
    report.refused(RefusalKind::NotDarkBasic, "game.exe", {});
    // The 0x1C given to the failure comes out as the part of the address after the colon, 001C.
    report.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite, 0x1C),
                  {"game.dir/media/a.bmp", "No space left on device", "media\\a.bmp", 3});
    report.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite, 0x1C), {});
    const std::vector<json> lines = objects(out.text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], json::parse(R"({"type":"refusal","reason":"drive letter or path",
        "name":"C:\\GAME.EXE"})"));
    EXPECT_EQ(lines[1], json::parse(R"({"type":"refusal","reason":"permission denied",
        "name":"game.exe","path":"game.exe","cause":"Permission denied"})"));
    EXPECT_EQ(lines[2]["reason"], "not created by DarkBasic");
    EXPECT_EQ(lines[3], json::parse(R"({"type":"failure","error":61,"message":"Disk full",
        "address":"0402:001C","path":"game.dir/media/a.bmp","cause":"No space left on device",
        "name":"media\\a.bmp","index":3})"));
    // With an empty trouble the keys "path", "cause", "name" and "index" are left out, not written
    // as empty values.
    EXPECT_EQ(lines[4], json::parse(R"({"type":"failure","error":61,"message":"Disk full",
        "address":"0402:001C"})"));
  }
}

TEST(JsonReport, EveryNameAndPathIsReadAsTheHostsTextAndEachTroubleHasItsLineOnStandardError) {
  // Windows-1252 bytes, as Windows keeps a path of its ANSI code page: 0xE9 is e-acute.
  const std::unique_ptr<NameCodec> hostText = nameCodecFor("windows-1252");
  ASSERT_NE(hostText, nullptr);
  // One path in two encodings: e-acute is the single byte E9 in the host's text and C3 A9 in
  // UTF-8. The JSON must carry the second form, standard error the first.
  const std::string path = "tr\xe9sor\\GAME.EXE";
  const std::string text = "tr\xc3\xa9sor\\GAME.EXE";
  const ReportedEntry entry{path, path, 1, 2, path};
  const Trouble trouble{path, "it is the input"};
  struct Case {
    const char* what;
    // Takes the report as a parameter because each case gets a fresh one, so the single line found
    // afterwards belongs to this event.
    std::function<void(JsonReport&)> event;
    const char* key;  // the key that holds the path
    std::string err;  // the line on standard error
  };
  const Case cases[] = {
      {"game in the tree", [&](JsonReport& r) { r.gameInTree(trouble); }, "path",
       "morvik: " + path + ": not added: it is the input"},
      {"not added", [&](JsonReport& r) { r.notAdded(trouble); }, "path",
       "morvik: " + path + ": it is the input"},
      {"not pruned", [&](JsonReport& r) { r.notPruned(trouble); }, "name",
       "morvik: " + path + ": not pruned: it is the input"},
      {"refusal", [&](JsonReport& r) { r.refused(RefusalKind::NotFound, path, trouble); }, "path",
       "morvik: " + path + ": it is the input"},
      {"failure",
       [&](JsonReport& r) { r.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite), trouble); },
       "path", "morvik: " + path + ": it is the input"},
      {"problem", [&](JsonReport& r) { r.problem(entry, Problem::SameName, 0); }, "name",
       "morvik: " + path + ": an earlier entry has the same name"},
      {"extracted entry", [&](JsonReport& r) { r.entryDone(entry, Placement::Written, 0); }, "path",
       ""},
      {"repacked entry",
       [&](JsonReport& r) { r.repacked(entry, Repacked::Replaced, KeptBecause::None); }, "path",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::StringConsole out;
    // The path given here comes back as the "input" key, decoded like the others. The whole-object
    // checks in earlier tests show that the key is absent when no path is given.
    JsonReport report(out, JsonReport::Run::Writes, Quiet::No, path, '\\', hostText.get());
    c.event(report);
    const std::vector<json> lines = objects(out.text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][c.key], text);
    EXPECT_EQ(lines[0]["input"], text);
    // Standard error has the host's own text, as the console report gives it.
    EXPECT_EQ(out.errors, c.err.empty() ? "" : c.err + "\n");
  }
}

}  // namespace
}  // namespace morvik
