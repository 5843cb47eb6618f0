// Repack: an extraction, edited, written back into the executable by the built program. The
// new file's bytes are checked against a layout built here, record by record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;
using namespace sandbox;
using Json = nlohmann::json;

// Runs the built program in a sandbox to write an edited extraction back into its executable, then
// compares exit status, messages and the new file's bytes with what the test expects. A typical
// test writes a game built from records, extracts it into T, changes T, repacks to new.exe and
// holds the result against a second layout with the expected records put in. Case tables repeat
// these steps in a fresh sandbox per case, so no files pass between cases. Edits must follow the
// extraction, and a snapshot must precede a run that has to leave nothing behind.
const std::string kEol(kBuiltForTraits.lineEnd);

/// Each entry object's "change", in order, from a JSON report.
std::vector<std::string> changes(const std::string& report) {
  std::vector<std::string> found;
  std::size_t start = 0;
  // The report is one JSON object to a line, so each '\n' ends an object and text after the last
  // one is not read. A '\r' before it, where the host ends lines that way, counts as white space
  // to the parser. A line that is not JSON makes parse throw, which fails the test.
  for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
    const Json object = Json::parse(report.substr(start, end - start));
    if (object["type"] == "entry") {
      std::string change = object["change"];
      // The reason is joined on so that one string tells both: an entry whose change is "kept" and
      // whose reason is "no file in the tree" gives "kept: no file in the tree", and one without a
      // reason gives the bare change. The key is looked for first because operator[] on a const
      // object needs the key to be there.
      if (object.contains("reason")) change += ": " + object["reason"].get<std::string>();
      found.push_back(change);
    }
  }
  return found;
}

/// The host's spelling of a path below the work directory given with "/".
std::string hostSpelling(std::string path) {
  // Every '/' is replaced, so a whole message such as "T/new.exe: not added: it is the output" can
  // be passed too, as long as its cause holds no slash of its own.
  std::replace(path.begin(), path.end(), '/', kBuiltForTraits.separator);
  return path;
}

/// Writes `game` as game.exe and extracts it into T, as a modder begins: whether that went well.
bool extracted(const Sandbox& box, const std::string& game) {
  box.write("game.exe", game);
  // Status 1, an extraction that left something out, counts as failure here. A test whose game has
  // names that cannot be placed therefore calls the program itself and expects the 1.
  return box.run({"--quiet", "--output-dir", "T", "game.exe"}).status == 0;
}

/// Writes `bytes` as the file `path`, making its directories.
void put(const fs::path& path, const std::string& bytes) {
  // Directories that are already there are no error, but a plain file standing where one is needed
  // makes this throw. The stream then truncates a file that exists, so the same call serves to add
  // a file and to replace one with shorter bytes.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The tests rely on the order and sizes here: indexes 0 to 3 hold 7, 3, 5 and 0 bytes. The last
// entry is empty on purpose, since it does not count as an entry the tree has to match, and a
// directory with two levels lets patterns and letter case be tried on nested names.
Executable sampleMod() {
  Executable game;
  game.entries = {entry("media\\title.bmp", "BMP one"), entry("media\\sounds\\click.wav", "WAV"),
                  entry("readme.txt", "hello"), entry("saves\\scores.dat", "")};
  return game;
}

/// A random archive whose names mix what the code page of `charset` holds with what no
/// extraction places: names that repeat, that differ only in letter case, that are both a
/// file and a directory, and empty entries.
Executable randomGame(std::mt19937& random, const std::string& charset) {
  std::vector<std::string> pieces = {"a",  "B",   "Media", "media", "x y", "readme.txt",
                                     "..", "a:b", "CON",   "t.",    "deep"};
  if (charset == "cp932") {
    // In two of these names the second byte of a character is 0x5C, the byte of the backslash.
    // Code that looks for separators byte by byte, without knowing the code page, would split such
    // a name in the middle of a character.
    pieces.insert(pieces.end(), {"\x95\x5C", "\x82\xA0\x82\xA2", "\x83\x5C\x83\x74\x83\x67"});
  } else if (charset == "windows-1251") {
    pieces.insert(pieces.end(), {"\xC0\xE1\xE2", "\xD1\xEB\xEE\xE2\xEE"});
  } else if (charset == "utf-8") {
    // Two of the pieces are not valid UTF-8: 0xFF occurs in no sequence, and 0xE2 0x82 is a
    // three-byte sequence cut short. The stored bytes must survive the round trip even where the
    // charset cannot decode them.
    pieces.insert(pieces.end(), {"\xC3\xA9t\xC3\xA9", "\xFF", "\xE2\x82"});
  } else {
    // The empty charset and "raw" both come here, so the same kinds of names are read with no
    // option given and with the bytes taken raw.
    pieces.insert(pieces.end(), {"\xE9t\xE9", "\x81", "\xC4\xD6"});
  }
  auto pick = [&](std::size_t n) {
    // The distribution includes both its ends, so the result lies in 0 to n - 1. Passing 0 would
    // wrap n - 1 round to the largest size_t, which is why the pick among earlier entries is made
    // after the check that there are some.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  Executable game;
  const std::size_t count = 1 + pick(12);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (!game.entries.empty() && pick(5) == 0) {
      // One name twice, or once more in other letter case.
      name = game.entries[pick(game.entries.size())].name;
      // The name as stored is one byte longer than the text given to entry(), as the count of 6
      // for "a.txt" shows. Dropping the last byte gives back the text, so that the entry() call
      // below makes the same stored name and not one that is a byte longer.
      name.pop_back();
      if (pick(2) == 0) {
        // toupper takes the value of an unsigned char; a byte such as 0xE9 held in a signed char
        // would be negative and outside its domain.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    } else {
      for (std::size_t part = 0, parts = 1 + pick(3); part < parts; ++part) {
        if (part > 0) name += '\\';
        name += pieces[pick(pieces.size())];
      }
    }
    // A third of the entries are made empty outright, and pick(60) can give 0 as well. The rest
    // hold 1 to 59 bytes of any value, NUL and line ends among them, so data read or written as
    // text would show up as a difference.
    std::string data(pick(3) == 0 ? 0 : pick(60), '\0');
    for (char& c : data) c = static_cast<char>(pick(256));
    game.entries.push_back(entry(name, data));
    // The name's length as the walk reads it: its low 16 bits, whatever stands above them.
    if (pick(8) == 0) {
      // For the name "a" this stores 0x10002: the count 2 in the low half and a bit above it. A
      // repack that wrote the count anew as plain 2 would read back the same name but fail the
      // byte comparison.
      game.entries.back().nameLength = static_cast<int32_t>(name.size() + 1) | 0x10000;
    }
  }
  return game;
}

TEST(Repack, AnUnchangedTreeGivesTheInputBackByteForByteInEveryCharset) {
  // A fixed seed makes a failure repeatable with the same standard library. One generator serves
  // all the rounds, so a round's game depends on the rounds before it, and running a single
  // charset alone gives other games than the trace names.
  std::mt19937 random(19);
  for (const std::string charset : {"", "cp932", "windows-1251", "utf-8", "raw"}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("charset '" + charset + "', round " + std::to_string(round));
      Sandbox box;
      const std::string game = randomGame(random, charset).bytes();
      box.write("game.exe", game);
      std::vector<std::string> extract = {"--quiet", "--output-dir", "T", "game.exe"};
      std::vector<std::string> repack = {"--json",   "--repack", "T",
                                         "--output", "new.exe",  "game.exe"};
      // With the empty charset the option is left off, which tests the default. Both runs must get
      // the same charset, because the repack finds an entry's file by decoding the stored name as
      // the extraction did.
      if (!charset.empty()) {
        extract.insert(extract.begin(), {"--charset", charset});
        repack.insert(repack.begin(), {"--charset", charset});
      }
      const Outcome extracted = box.run(extract);
      // The random names include some that cannot be placed, so 1 is accepted here. The repack
      // must still end with 0: an entry with no file keeps its stored data and is not an error.
      ASSERT_LE(extracted.status, 1) << extracted.err;
      const Outcome repacked = box.run(repack);
      ASSERT_EQ(repacked.status, 0) << repacked.err << repacked.out;
      EXPECT_EQ(repacked.err, "");
      EXPECT_EQ(readFile(box.work() / "new.exe"), game);
      for (const std::string& change : changes(repacked.out)) {
        // An entry whose file was written reports "same". One that was never placed, or whose file
        // went to a later entry of the same name, reports "kept" with a reason. "replaced",
        // "added" or "removed" would mean that the repack saw an edit nobody made.
        EXPECT_TRUE(change == "same" || change.starts_with("kept")) << change;
      }
    }
  }
}

TEST(Repack, EditsGoBackAsTheLayoutSays) {
  // What an edit leaves in the tree, and the new file's entries and changes.
  struct Case {
    // A case names the expected records, not the expected bytes; the loop at the end turns them
    // into a file. The status is 0 unless a case says otherwise, and a case that expects 1 still
    // expects a complete new file.
    const char* what;
    std::function<void(const fs::path& tree)> edit;
    std::vector<Record> entries;
    std::vector<std::string> changes;
    std::vector<std::string> options = {};
    int status = 0;
  };
  const Executable base = sampleMod();
  // Taken by reference, so base must stay unchanged while the cases are built: each list below
  // copies from it the records that are to come through untouched.
  const std::vector<Record>& was = base.entries;
  const std::vector<std::string> allSame = {"same", "same", "same", "same"};
  std::vector<Case> cases = {
      {"nothing changed", [](const fs::path&) {}, was, allSame},
      {"one file replaced, larger",
       [&](const fs::path& t) { put(t / "media/title.bmp", "a larger bitmap"); },
       {entry("media\\title.bmp", "a larger bitmap"), was[1], was[2], was[3]},
       {"replaced", "same", "same", "same"}},
      {"one file replaced, smaller",
       [&](const fs::path& t) { put(t / "readme.txt", "hi"); },
       {was[0], was[1], entry("readme.txt", "hi"), was[3]},
       {"same", "same", "replaced", "same"}},
      {"an empty file filled",
       [&](const fs::path& t) { put(t / "saves/scores.dat", "999"); },
       {was[0], was[1], was[2], entry("saves\\scores.dat", "999")},
       {"same", "same", "same", "replaced"}},
      {"one file of the same size changed",
       [&](const fs::path& t) { put(t / "readme.txt", "HELLO"); },
       {was[0], was[1], entry("readme.txt", "HELLO"), was[3]},
       {"same", "same", "replaced", "same"}},
      {"a file grown, and one behind it changed to as many bytes",
       [&](const fs::path& t) {
         put(t / "media/title.bmp", "a bitmap of more bytes");
         put(t / "readme.txt", "HELLO");
       },
       {entry("media\\title.bmp", "a bitmap of more bytes"), was[1], entry("readme.txt", "HELLO"),
        was[3]},
       {"replaced", "same", "replaced", "same"}},
      {"one removed",
       [](const fs::path& t) { fs::remove(t / "media/sounds/click.wav"); },
       was,
       {"same", "kept: no file in the tree", "same", "same"}},
      {"two added, one in a new directory",
       [&](const fs::path& t) {
         put(t / "levels/new/one.dat", "LVL");
         put(t / "aaa.txt", "first");
       },
       {was[0], was[1], was[2], was[3], entry("aaa.txt", "first"),
        entry("levels\\new\\one.dat", "LVL")},
       {"same", "same", "same", "same", "added", "added"}},
      {"none added with --no-new",
       [&](const fs::path& t) { put(t / "aaa.txt", "first"); },
       was,
       allSame,
       {"--no-new"}},
      {"one left out by --exclude",
       [&](const fs::path& t) {
         put(t / "media/.DS_Store", "junk");
         put(t / "media/title.bmp", "new bitmap");
       },
       {entry("media\\title.bmp", "new bitmap"), was[1], was[2], was[3]},
       {"replaced", "same", "same", "same"},
       {"--exclude", "*.DS_Store"}},
      {"an entry left out by --include keeps its data",
       [&](const fs::path& t) { put(t / "readme.txt", "changed"); },
       was,
       {"same", "same", "kept: left out by a pattern", "same"},
       {"--include", "media\\*", "--include", "saves\\*"}},
      {"an --include that takes nothing",
       [](const fs::path&) {},
       was,
       std::vector<std::string>(4, "kept: left out by a pattern"),
       {"--include", "*.none"},
       1},
      {"an entry taken out by --remove, its file left in the tree",
       [](const fs::path&) {},
       {was[0], was[1], was[3]},
       {"same", "same", "removed", "same"},
       {"--remove", "README.TXT"}},
      {"--remove takes out a directory's entries, and adds none of its new files",
       [&](const fs::path& t) {
         put(t / "media/new.bmp", "new");
         put(t / "new.txt", "kept");
       },
       {was[2], was[3], entry("new.txt", "kept")},
       {"removed", "removed", "same", "same", "added"},
       {"--remove", "media\\*"}},
      {"--remove takes an entry out whatever --include says",
       [&](const fs::path& t) { put(t / "readme.txt", "changed"); },
       {was[0], was[1], was[3]},
       {"same", "same", "removed", "kept: left out by a pattern"},
       {"--include", "media\\*", "--remove", "readme.txt"}},
      {"--prune takes out an entry whose file is gone",
       [](const fs::path& t) { fs::remove(t / "media/sounds/click.wav"); },
       {was[0], was[2], was[3]},
       {"same", "removed", "same", "same"},
       {"--prune"}},
      {"--prune leaves alone what a pattern leaves out",
       [](const fs::path& t) {
         fs::remove(t / "media/sounds/click.wav");
         fs::remove(t / "saves/scores.dat");
       },
       {was[0], was[1], was[2]},
       {"kept: left out by a pattern", "kept: left out by a pattern", "same", "removed"},
       {"--prune", "--exclude", "media\\*"}},
      {"every entry taken out",
       [](const fs::path&) {},
       {},
       std::vector<std::string>(4, "removed"),
       {"--remove", "*"}},
      {"a --remove that takes nothing",
       [](const fs::path&) {},
       was,
       allSame,
       {"--remove", "*.none"},
       1},
      {"a directory only in other letter case",
       [&](const fs::path& t) {
         fs::rename(t / "media", t / "MEDIA");
         put(t / "MEDIA/title.bmp", "moved");
       },
       {entry("media\\title.bmp", "moved"), was[1], was[2], was[3]},
       {"replaced", "same", "same", "same"}},
  };
  // A file in other letter case is the entry's where the host takes the two names for one.
  // Where it keeps them apart, the entry finds no file, and the file is not added: the game's
  // file system would take the two for one.
  if (kBuiltForTraits.ignoresCase) {
    cases.push_back({"a file only in other letter case",
                     [](const fs::path& t) { fs::rename(t / "readme.txt", t / "README.TXT"); }, was,
                     allSame});
  } else {
    cases.push_back({"a file only in other letter case",
                     [](const fs::path& t) { fs::rename(t / "readme.txt", t / "README.TXT"); },
                     was,
                     {"same", "same", "kept: no file in the tree", "same"},
                     {},
                     1});
  }
  if (kLinksAndPipes) {
    cases.push_back({"links planted, to a file and to a directory",
                     [&](const fs::path& t) {
                       // A link's target is resolved from the directory that holds the link, hence
                       // one ".." at the top of T and two below media. The readme's link would
                       // bring in "secret" if it were followed. The moved sounds directory still
                       // holds the bytes that were extracted, so following that link would report
                       // "same"; "kept" proves that linked directories on the way to a file are
                       // refused too.
                       put(t.parent_path() / "outside/secret.txt", "secret");
                       fs::remove(t / "readme.txt");
                       fs::create_symlink("../outside/secret.txt", t / "readme.txt");
                       fs::create_directory_symlink("../outside", t / "linked");
                       fs::rename(t / "media/sounds", t.parent_path() / "outside/sounds");
                       fs::create_directory_symlink("../../outside/sounds", t / "media/sounds");
                     },
                     was,
                     {"same", "kept: not a regular file", "kept: not a regular file", "same"},
                     {},
                     1});  // the link to a directory is not added, and says so
    cases.push_back({"a pipe where a file was",
                     [&](const fs::path& t) {
                       fs::remove(t / "readme.txt");
                       // Opening a named pipe for reading waits until somebody opens it for
                       // writing, so the program has to learn the file's type before it opens it.
                       // The entry falls back on its stored data, and the status stays 0.
                       makePipe(t / "readme.txt");
                     },
                     was,
                     {"same", "same", "kept: not a regular file", "same"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(extracted(box, base.bytes()));
    c.edit(box.work() / "T");
    std::vector<std::string> args = {"--json", "--repack", "T", "--output", "new.exe", "game.exe"};
    // Options go in front so that the input stays the last argument. A case with no options leaves
    // the list as it is.
    args.insert(args.begin(), c.options.begin(), c.options.end());
    const Outcome outcome = box.run(args);
    ASSERT_EQ(outcome.status, c.status) << outcome.err;
    // Starting from a copy keeps whatever else the layout holds besides the entries, so the
    // comparison also covers the bytes before and after the records.
    Executable expected = base;
    expected.entries = c.entries;
    EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());
    EXPECT_EQ(changes(outcome.out), c.changes);
    // The program's own test is the second check: it must accept the new file, also in the case
    // where every entry was taken out.
    EXPECT_EQ(box.run({"--test", "--quiet", "new.exe"}).status, 0);
  }
}

TEST(Repack, OfTwoEntriesOfOneNameTheLastTakesTheFile) {
  Sandbox box;
  Executable game;
  game.entries = {entry("a.txt", "one"), entry("b.txt", "b"), entry("a.txt", "two")};
  ASSERT_TRUE(extracted(box, game.bytes()));
  // One file stands for two entries. Extraction left "two" in it, since the later entry overwrote
  // the earlier, so the edit belongs to the third entry. The first must keep "one"; giving it the
  // file's bytes would change data the user never saw.
  box.write("T/a.txt", "three");
  const Outcome outcome = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The totals describe the new file: 3 + 1 + 5 makes the 9 bytes, and both entries named a.txt
  // count among the 3 files. An unchanged entry has no line below it, while one with a change or a
  // reason has.
  EXPECT_EQ(outcome.out,
            "        3 a.txt" + kEol + "          (kept: a later entry has the same name)" + kEol +
                "        1 b.txt" + kEol + "        5 a.txt" + kEol + "          (replaced)" +
                kEol + std::string(79, '-') + kEol + " 00000200h - data starting address" + kEol +
                "        9 bytes" + kEol + "        3 files" + kEol + "Written: new.exe" + kEol);
  game.entries[2] = entry("a.txt", "three");
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
}

TEST(Repack, TheReportNamesEachChangeInOneWordAndCountsTheEntriesRemoved) {
  Sandbox box;
  Executable game;
  game.entries = {entry("a.txt", "one"), entry("b.txt", "b"), entry("old.txt", "x")};
  ASSERT_TRUE(extracted(box, game.bytes()));
  box.write("T/a.txt", "three");
  box.write("T/c.txt", "new");
  fs::remove(box.work() / "T/old.txt");
  const std::vector<std::string> args = {"--prune",  "--repack", "T",
                                         "--output", "new.exe",  "game.exe"};
  Outcome outcome = box.run(args);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The removed entry is listed with its old size of 1 but stays out of the totals: 5 + 1 + 3
  // gives 9 bytes in 3 files, and the removal has a line of its own. It also keeps its place in
  // the list, between the old entries and the added ones.
  EXPECT_EQ(outcome.out,
            "        5 a.txt" + kEol + "          (replaced)" + kEol + "        1 b.txt" + kEol +
                "        1 old.txt" + kEol + "          (removed)" + kEol + "        3 c.txt" +
                kEol + "          (added)" + kEol + std::string(79, '-') + kEol +
                " 00000200h - data starting address" + kEol + "        9 bytes" + kEol +
                "        3 files" + kEol + "        1 removed" + kEol + "Written: new.exe" + kEol);
  game.entries = {entry("a.txt", "three"), entry("b.txt", "b"), entry("c.txt", "new")};
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());

  // In JSON the entry removed has no place in the new file, and the summary counts it.
  std::vector<std::string> json = args;
  json.insert(json.begin(), "--json");
  outcome = box.run(json);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<Json> objects;
  for (std::size_t start = 0, end; (end = outcome.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    objects.push_back(Json::parse(outcome.out.substr(start, end - start)));
  }
  // Four entries and the summary make five objects, and the indexes below depend on that order:
  // a.txt, b.txt, old.txt, c.txt, then the summary. The assertion stops the test before an index
  // could run past the end of the vector.
  ASSERT_EQ(objects.size(), 5u) << outcome.out;
  EXPECT_EQ(objects[2]["change"], "removed");
  EXPECT_EQ(objects[2]["size"], 1);
  EXPECT_FALSE(objects[2].contains("offset"));
  EXPECT_FALSE(objects[2].contains("path"));
  EXPECT_EQ(objects[3]["change"], "added");
  EXPECT_EQ(objects[4]["removed"], 1);
  EXPECT_EQ(objects[4]["files"], 3);
  EXPECT_EQ(objects[4]["output"], "new.exe");
  // Each path is as the user names it, the tree included, as on standard error.
  EXPECT_EQ(objects[0]["path"], hostSpelling("T/a.txt"));
  EXPECT_EQ(objects[3]["path"], hostSpelling("T/c.txt"));

  // Without --remove or --prune the summary is as it was.
  outcome = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.out.find("removed"), std::string::npos) << outcome.out;
}

TEST(Repack, PruneKeepsTheEntriesThatExtractionCouldNotPlace) {
  // Extraction writes neither the name too long for the host nor the one below the file
  // a.txt: their files are missing from the tree without anybody deleting them.
  const std::string tooLong = std::string(300, 'L') + ".txt";
  Executable game;
  game.entries = {entry(tooLong, "long"), entry("a.txt", "file a"),
                  entry("a.txt\\inner.txt", "inner"), entry("b.txt", "bee")};
  Sandbox box;
  box.write("game.exe", game.bytes());
  // The 304 bytes of the long name exceed what common file systems allow for one name, and the
  // other name needs a.txt as a directory. Both are skipped, which gives the status 1 and leaves
  // two entries that look as if their files had been deleted.
  ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 1);
  std::vector<std::string> args = {"--prune", "--repack", "T", "--output", "new.exe", "game.exe"};
  Outcome outcome = box.run(args);
  EXPECT_EQ(outcome.status, 1);
  const std::string kept = "          (kept: no file in the tree)" + kEol;
  // Each kept entry counts with its stored size: 4 + 6 + 5 + 3 gives 18 bytes. With --prune given,
  // the count of removals is shown even when it is 0.
  EXPECT_EQ(outcome.out, "        4 " + tooLong + kEol + kept + "        6 a.txt" + kEol +
                             "        5 a.txt\\inner.txt" + kEol + kept + "        3 b.txt" + kEol +
                             std::string(79, '-') + kEol + " 00000200h - data starting address" +
                             kEol + "       18 bytes" + kEol + "        4 files" + kEol +
                             "        0 removed" + kEol + "Written: new.exe" + kEol);
  // The name too long is told by its ends and its length.
  const std::string shown =
      std::string(40, 'L') + "..." + std::string(36, 'L') + ".txt (304 bytes)";
  const std::string never = ": not pruned: extraction never writes its file: ";
  EXPECT_EQ(outcome.err, "morvik: " + shown + never + "the name is too long for this system" +
                             kEol + "morvik: a.txt\\inner.txt" + never +
                             "another entry's name makes it both a file and a directory" + kEol);
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());

  // A file deleted is taken out beside them; in JSON each of the two is a problem.
  fs::remove(box.work() / "T/b.txt");
  // The list of arguments still holds --prune and the same output, so this run overwrites the
  // new.exe of the first. The file deleted just before is now the one entry whose absence the user
  // caused.
  args.insert(args.begin(), "--json");
  outcome = box.run(args);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(changes(outcome.out),
            (std::vector<std::string>{"kept: no file in the tree", "same",
                                      "kept: no file in the tree", "removed"}));
  // Problems are written ahead of the entries, so the first line is the one about the long name.
  // Its cause is the text that follows "not pruned: " on standard error.
  const Json problem = Json::parse(outcome.out.substr(0, outcome.out.find('\n')));
  EXPECT_EQ(problem["type"], "problem");
  EXPECT_EQ(problem["problem"], "not pruned");
  EXPECT_EQ(problem["name"], shown);
  EXPECT_EQ(problem["cause"],
            "extraction never writes its file: the name is too long for this system");
  game.entries.pop_back();
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
}

TEST(Repack, PruneSaysWhyExtractionNeverWroteTheFileOfAnEntryItKeeps) {
  struct Case {
    const char* what;
    std::vector<Record> entries;
    std::function<void(const fs::path& tree)> edit;
    std::vector<Record> kept;      // the new game's entries
    std::vector<std::string> err;  // each name, with its cause
  };
  // Every case includes this plain entry, whose file is always there. Without it no entry with
  // data would find its file, and the run would be refused as not being the game's tree before
  // pruning was reached.
  const Record file = entry("file.txt", "f");
  std::vector<Case> cases = {
      {"an unsafe name",
       {entry("a:b.txt", "x"), file},
       [](const fs::path&) {},
       {entry("a:b.txt", "x"), file},
       {"a:b.txt: not pruned: extraction never writes its file: "
        "the name is unsafe"}},
      {"a file where an earlier entry has a directory, which was deleted",
       {entry("d\\x.txt", "x"), entry("d", "file d"), file},
       [](const fs::path& t) { fs::remove_all(t / "d"); },
       {entry("d", "file d"), file},
       {"d: not pruned: extraction never writes its file: another entry's name makes it both a "
        "file and a directory"}},
  };
  // These names are reserved by the system itself, with an extension or as a directory as well.
  // Elsewhere they are ordinary names, so extraction would write the files and the expected status
  // 1 would not come.
  if (kBuiltForTraits.separator == '\\') {
    cases.push_back({"device names on Windows",
                     {entry("con.txt", "c"), entry("aux\\x.txt", "a"), file},
                     [](const fs::path&) {},
                     {entry("con.txt", "c"), entry("aux\\x.txt", "a"), file},
                     {"con.txt: not pruned: extraction never writes its file: the system makes "
                      "no file of this name",
                      "aux\\x.txt: not pruned: extraction never writes its file: the system "
                      "makes no file of this name"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Executable game;
    game.entries = c.entries;
    Sandbox box;
    box.write("game.exe", game.bytes());
    ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 1);
    c.edit(box.work() / "T");
    const Outcome outcome =
        box.run({"--quiet", "--prune", "--repack", "T", "--output", "new.exe", "game.exe"});
    EXPECT_EQ(outcome.status, 1);
    std::string err;
    for (const std::string& line : c.err) err += "morvik: " + line + kEol;
    EXPECT_EQ(outcome.err, err);
    game.entries = c.kept;
    EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
  }
}

TEST(Repack, ATreeExtractedWithAnotherCharsetIsRefusedBeforeAnythingIsWrittenUnlessForced) {
  // Japanese names in cp932, and one in ASCII: read as windows-1252, the three find no file,
  // and their files in the tree look new.
  Executable game;
  // Read as windows-1252, the second byte of the first name, 0x5C, is a separator, so even the
  // shape of the path differs from the one extracted. The ASCII entry reads the same either way,
  // and its edit shows later whether a run took the tree's changes.
  game.entries = {entry("\x95\x5C.txt", "table"), entry("\x82\xA0\x82\xA2.bmp", "BMP"),
                  entry("\x83\x5C\x83\x74\x83\x67\\a.dat", "soft"), entry("readme.txt", "hello")};
  Sandbox box;
  box.write("game.exe", game.bytes());
  ASSERT_EQ(box.run({"--quiet", "--charset", "cp932", "--output-dir", "T", "game.exe"}).status, 0);
  box.write("T/readme.txt", "HELLO");
  const Tree before = box.tree();
  const Outcome refused = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "morvik: T: no file in the tree for 3 of 3 entries whose names go beyond ASCII, and 3 "
            "files of such names that no entry names: was it extracted with another --charset? "
            "(--force writes it anyway)" +
                kEol);
  // The comparison covers the whole work directory, so it proves both that new.exe was not made
  // and that no temp file stayed behind.
  EXPECT_EQ(box.tree(), before);

  const Outcome json = box.run({"--json", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(json.status, 2);
  const Json refusal = Json::parse(json.out.substr(0, json.out.find('\n')));
  EXPECT_EQ(refusal["type"], "refusal");
  EXPECT_EQ(refusal["reason"], "tree does not match");
  EXPECT_EQ(refusal["path"], "T");

  // Forced, it is written as the options say: the readme's edit goes in, and the names that
  // windows-1252 cannot write stay out.
  const Outcome forced =
      box.run({"--quiet", "--force", "--repack", "T", "--output", "new.exe", "game.exe"});
  // The status is 1 because three files of the tree could not be added. Their entries find no file
  // under the names read here and keep their stored data, so the readme is the one record that
  // differs from the input.
  EXPECT_EQ(forced.status, 1) << forced.err;
  Executable expected = game;
  expected.entries[3] = entry("readme.txt", "HELLO");
  EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());

  // In its own code page the tree is the game's.
  const Outcome right = box.run(
      {"--json", "--charset", "cp932", "--repack", "T", "--output", "right.exe", "game.exe"});
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(changes(right.out), (std::vector<std::string>{"same", "same", "same", "replaced"}));
  EXPECT_EQ(readFile(box.work() / "right.exe"), expected.bytes());
}

TEST(Repack, OnlyNamesBeyondAsciiTellATreeReadInAnotherCodePage) {
  // 51 ASCII names and 4 Cyrillic ones, extracted without --charset: their names were read as
  // windows-1252, and in 1251 the four find no file and their files look new. The 51 found
  // their files, and the edit to one of them would be lost.
  Executable mostlyAscii;
  for (int i = 0; i < 51; ++i) {
    // These 51 match under either code page. A check that weighed missing files against all 55
    // entries would see 4 missing and let the tree pass; counted among names beyond ASCII alone, 4
    // of 4 are missing.
    mostlyAscii.entries.push_back(entry("data\\file" + std::to_string(i) + ".dat", "data"));
  }
  for (const char* name :
       {"\xCC\xE5\xED\xFE", "\xD3\xF0\xEE\xE2\xE5\xED\xFC", "\xC7\xE2\xF3\xEA", "\xD4\xEE\xED"}) {
    mostlyAscii.entries.push_back(entry(std::string("text\\") + name + ".txt", "text"));
  }
  {
    Sandbox box;
    ASSERT_TRUE(extracted(box, mostlyAscii.bytes()));
    box.write("T/data/file0.dat", "edited");
    const Tree before = box.tree();
    const Outcome refused =
        box.run({"--charset", "1251", "--repack", "T", "--output", "new.exe", "game.exe"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "morvik: T: no file in the tree for 4 of 4 entries whose names go beyond ASCII, "
              "and 4 files of such names that no entry names: was it extracted with another "
              "--charset? (--force writes it anyway)" +
                  kEol);
    EXPECT_EQ(box.tree(), before);
  }

  // Three ASCII names, whose folder media/ the modder renamed: the two miss their files, and
  // the files look new, but no code page reads an ASCII name otherwise.
  Executable ascii;
  ascii.entries = {entry("media\\title.bmp", "BMP"), entry("media\\click.wav", "WAV"),
                   entry("readme.txt", "hello")};
  Sandbox box;
  ASSERT_TRUE(extracted(box, ascii.bytes()));
  // Two of three entries lose their files and two unknown files appear, the same pattern as in a
  // wrong code page. Since all the names are ASCII, it has to be read as a rename: the old entries
  // are kept, the files are added under art, and the status is 0. The readme still matches, so the
  // check for a tree that fits no entry passes too.
  fs::rename(box.work() / "T/media", box.work() / "T/art");
  const Outcome written = box.run({"--json", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(changes(written.out),
            (std::vector<std::string>{"kept: no file in the tree", "kept: no file in the tree",
                                      "same", "added", "added"}));
}

TEST(Repack, ATreeWhereNoEntryFindsItsFileIsRefusedUnlessForcedOrNoEntryHasData) {
  Executable game = sampleMod();  // three entries with data, one without
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> tree;
    bool refused;
  };
  // The message counts 3 entries and not 4, as the empty one has no data that a missing file could
  // put in doubt. A single matching file is enough for the tree to be accepted, as the last case
  // shows.
  const Case cases[] = {
      {"an empty tree", [](const Sandbox& box) { fs::create_directory(box.work() / "T"); }, true},
      {"another game's tree", [](const Sandbox& box) { put(box.work() / "T/other/game.txt", "x"); },
       true},
      {"one file left of the game's",
       [](const Sandbox& box) { put(box.work() / "T/readme.txt", "hello"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("game.exe", game.bytes());
    c.tree(box);
    const Tree before = box.tree();
    const Outcome outcome =
        box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
    if (c.refused) {
      EXPECT_EQ(outcome.status, 2);
      EXPECT_EQ(outcome.err,
                "morvik: T: no file in the tree for any of the 3 entries: is it the "
                "extracted tree? (--force writes it anyway)" +
                    kEol);
      EXPECT_EQ(box.tree(), before);
      // --no-new keeps the other game's file from being added. With no entry replaced and none
      // added, the forced result must equal the input in both refused cases.
      const Outcome forced = box.run(
          {"--quiet", "--force", "--no-new", "--repack", "T", "--output", "new.exe", "game.exe"});
      EXPECT_EQ(forced.status, 0) << forced.err;
      EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
    } else {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
    }
  }

  // A game whose entries hold no data has nothing for the tree to match.
  Executable empty;
  empty.entries = {entry("saves\\scores.dat", "")};
  Sandbox box;
  box.write("game.exe", empty.bytes());
  fs::create_directory(box.work() / "T");
  EXPECT_EQ(box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"}).status, 0);
  EXPECT_EQ(readFile(box.work() / "new.exe"), empty.bytes());
}

TEST(Repack, ARemovedEntryWhoseFileStaysInTheTreeSaysItComesBackAsNew) {
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  // One of the two removed entries has no file any more and the other still has one, so the same
  // run shows the removal with and without the note. The options name the two in the opposite
  // order, while the report follows the order of the entries.
  fs::remove(box.work() / "T/media/title.bmp");
  const std::vector<std::string> args = {"--remove",         "readme.txt", "--remove",
                                         "media\\title.bmp", "--repack",   "T",
                                         "--output",         "new.exe",    "game.exe"};
  const Outcome outcome = box.run(args);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string readme = hostSpelling("T/readme.txt");
  EXPECT_NE(outcome.out.find("        7 media\\title.bmp" + kEol + "          (removed)" + kEol),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("        5 readme.txt" + kEol + "          (removed; " + readme +
                             " stays in the tree and comes back as new unless deleted)" + kEol),
            std::string::npos)
      << outcome.out;

  std::vector<std::string> json = args;
  json.insert(json.begin(), "--json");
  const Outcome inJson = box.run(json);
  std::vector<Json> removed;
  for (std::size_t start = 0, end; (end = inJson.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const Json object = Json::parse(inJson.out.substr(start, end - start));
    // The summary has no "change", so value() with a default is used: it returns the empty string
    // there, where operator[] on a const object would need the key.
    if (object.value("change", "") == "removed") removed.push_back(object);
  }
  ASSERT_EQ(removed.size(), 2u) << inJson.out;
  EXPECT_FALSE(removed[0].contains("note"));
  EXPECT_EQ(removed[1]["note"], readme + " stays in the tree and comes back as new unless deleted");
  EXPECT_FALSE(removed[1].contains("path"));

  // As it says: the next repack adds it.
  const Outcome next = box.run({"--json", "--repack", "T", "--output", "next.exe", "new.exe"});
  // The two entries that were not removed are now the whole of new.exe. The readme's file, held
  // back in the first run by the pattern, is unknown to this game and goes in as added.
  EXPECT_EQ(changes(next.out), (std::vector<std::string>{"same", "same", "added"}));
}

TEST(Repack, TheSummaryEndsWithWhatWasWrittenAndCountsTheEntriesKeptWithoutAFile) {
  struct Case {
    const char* what;
    std::vector<std::string> deleted;
    std::vector<std::string> options;
    std::string end;  // what follows " files"
  };
  const Case cases[] = {
      {"nothing missing", {}, {}, "Written: new.exe" + kEol},
      {"one file missing",
       {"T/readme.txt"},
       {},
       "1 entry kept with no file in the tree (--prune drops them)" + kEol + "Written: new.exe" +
           kEol},
      {"two files missing",
       {"T/readme.txt", "T/media/title.bmp"},
       {},
       "2 entries kept with no file in the tree (--prune drops them)" + kEol + "Written: new.exe" +
           kEol},
      {"pruned",
       {"T/readme.txt"},
       {"--prune"},
       "        1 removed" + kEol + "Written: new.exe" + kEol},
      {"a dry run",
       {"T/readme.txt"},
       {"--dry-run"},
       "1 entry kept with no file in the tree (--prune drops them)" + kEol +
           "Nothing written (dry run)." + kEol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(extracted(box, sampleMod().bytes()));
    for (const std::string& file : c.deleted) fs::remove(box.work() / file);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--repack", "T", "--output", "new.exe", "game.exe"});
    const Outcome outcome = box.run(args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::size_t files = outcome.out.find(" files" + kEol);
    ASSERT_NE(files, std::string::npos) << outcome.out;
    // The 6 is the length of " files"; with the line end added, the rest begins at the first
    // character of the next line. Comparing all of it, and not looking for a phrase, also proves
    // that nothing follows the closing line.
    EXPECT_EQ(outcome.out.substr(files + 6 + kEol.size()), c.end);
    // Quiet, the summary goes, and what it says of the new file with it.
    args.insert(args.begin(), "--quiet");
    EXPECT_EQ(box.run(args).out, "");
  }
}

TEST(Repack, TheInputAndTheNewFileAreNeverAddedFromTheTreeAndThatIsSaidOnce) {
  const std::string game = sampleMod().bytes();
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> plant;
    std::vector<std::string> args;  // the tree T, then these
    std::string err;
    std::vector<Record> added;
  };
  std::vector<Case> cases = {
      {"the new file written into the tree the time before",
       [&](const Sandbox& box) { box.write("T/new.exe", game); },
       {"--output", "T/new.exe", "game.exe"},
       "T/new.exe: not added: it is the output",
       {}},
      {"the input in the tree, beside a copy of it, which is a file of its own",
       [&](const Sandbox& box) {
         box.write("T/game.exe", game);
         // The copy has the very bytes of the input and is added all the same, while the hard link
         // in a later case has another name and is not. So the test is whether two paths lead to
         // one file, and neither name nor content decides.
         box.write("T/copy.exe", game);
       },
       {"--output", "new.exe", "T/game.exe"},
       "T/game.exe: not added: it is the input",
       {entry("copy.exe", game)}},
  };
  if (kLinksAndPipes) {
    cases.push_back({"a hard link of the input",
                     [&](const Sandbox& box) {
                       fs::create_hard_link(box.work() / "game.exe", box.work() / "T/linked.exe");
                     },
                     {"--output", "new.exe", "game.exe"},
                     "T/linked.exe: not added: it is the input",
                     {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(extracted(box, game));
    c.plant(box);
    std::vector<std::string> args = {"--quiet", "--repack", "T"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = box.run(args);
    // Holding the file back is a warning, not a problem, so the status stays 0, and --quiet does
    // not silence it.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "morvik: " + hostSpelling(c.err) + kEol);
    Executable expected = sampleMod();
    expected.entries.insert(expected.entries.end(), c.added.begin(), c.added.end());
    // Index 1 is the value of --output, as each case begins its arguments with that option. It is
    // read after the run, when the output inside the tree has been replaced.
    EXPECT_EQ(readFile(box.work() / hostSpelling(c.args[1])), expected.bytes());
  }

  // In JSON, a warning of its own.
  Sandbox box;
  ASSERT_TRUE(extracted(box, game));
  box.write("T/new.exe", game);
  const Outcome json =
      box.run({"--json", "--quiet", "--repack", "T", "--output", "T/new.exe", "game.exe"});
  EXPECT_EQ(json.status, 0);
  // The object is compared as a whole, so a further key would fail the test as well as a missing
  // one. That it comes first with --quiet given shows that warnings are still reported.
  EXPECT_EQ(Json::parse(json.out.substr(0, json.out.find('\n'))),
            (Json{{"type", "warning"},
                  {"warning", "not added"},
                  {"path", hostSpelling("T/new.exe")},
                  {"cause", "it is the output"}}));
}

TEST(Repack, ADryRunReportsWhatTheRunWouldAndMakesNothing) {
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> edit;
    std::vector<std::string> args;  // before the input
    int status;
  };
  const std::vector<std::string> toNew = {"--repack", "T", "--output", "new.exe"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), toNew.begin(), toNew.end());
    return more;
  };
  const std::vector<Case> cases = {
      {"edits: a file grown, one of the same size changed, one left, one new",
       [](const Sandbox& box) {
         box.write("T/media/title.bmp", "a larger bitmap");
         box.write("T/readme.txt", "HELLO");
         box.write("T/levels/one.dat", "LVL");
       },
       toNew, 0},
      {"a file that cannot be added",
       [](const Sandbox& box) {
         // The char8_t literal makes the path from UTF-8 whatever the system's code page is. The
         // name has no form in windows-1252, so the file is left out with status 1, and the dry
         // run has to find that out without writing.
         std::ofstream(box.work() / fs::path(u8"T/\u65E5\u672C.txt"), std::ios::binary) << "x";
       },
       toNew, 1},
      {"entries removed and pruned",
       [](const Sandbox& box) { fs::remove(box.work() / "T/saves/scores.dat"); },
       with({"--prune", "--remove", "readme.txt", "--remove", "*.none"}), 1},
      {"the input written over",
       [](const Sandbox& box) { box.write("T/readme.txt", "hi"); },
       {"--repack", "T", "--output", "game.exe"},
       0},
      {"an output that is a directory",
       [](const Sandbox& box) { fs::create_directory(box.work() / "out"); },
       {"--repack", "T", "--output", "out"},
       2},
      {"an output in a directory that is not there",
       [](const Sandbox&) {},
       {"--repack", "T", "--output", "none/new.exe"},
       2},
  };
  for (const Case& c : cases) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (json ? ", in JSON" : ""));
      Sandbox box;
      ASSERT_TRUE(extracted(box, sampleMod().bytes()));
      c.edit(box);
      std::vector<std::string> args = c.args;
      if (json) args.insert(args.begin(), "--json");
      args.push_back("game.exe");
      std::vector<std::string> dry = args;
      dry.insert(dry.begin(), "--dry-run");
      const Tree before = box.tree();
      // The dry run must come first. The real one may write over its own input, after which a plan
      // for the same edits would report them as already done.
      const Outcome planned = box.run(dry);
      EXPECT_EQ(box.tree(), before);
      const Outcome done = box.run(args);
      EXPECT_EQ(done.status, c.status) << done.err;
      EXPECT_EQ(planned.status, done.status);
      // The same report, but for what its end says was written.
      const std::string output = *(std::find(c.args.begin(), c.args.end(), "--output") + 1);
      std::string written = json ? "\"output\":\"" + output + "\"" : "Written: " + output;
      const std::string notWritten = json ? "\"dry_run\":true" : "Nothing written (dry run).";
      std::string expected = done.out;
      // A run that fails with status 2 writes no such ending, and then the two reports are
      // compared as they are. Otherwise this one phrase is exchanged, so any further difference
      // between plan and run fails the test.
      if (const std::size_t at = expected.find(written); at != std::string::npos) {
        expected.replace(at, written.size(), notWritten);
      }
      EXPECT_EQ(planned.out, expected);
      EXPECT_EQ(planned.out.find(notWritten) != std::string::npos, c.status < 2);
      EXPECT_EQ(planned.err, done.err);
      // The real run must have changed something exactly when it did not fail. This guards the
      // comparison itself: a program that wrote nothing in either mode would otherwise pass the
      // checks on the dry run.
      EXPECT_EQ(box.tree() != before, c.status < 2);
    }
  }
}

TEST(Repack, AnEntryKeepsItsNameLengthAsStored) {
  // Names counted in their length's low 16 bits, with a bit set above them: one that grows,
  // and behind it two of the same length, which move.
  Executable game;
  game.entries = {entry("a.txt", "one"), entry("b.txt", "two"), entry("c.txt", "three")};
  // The 6 counts the five letters of "a.txt" and one closing byte. A different high bit in each
  // record shows that it is carried over from its own entry and not from a neighbour or a
  // constant.
  game.entries[0].nameLength = 6 | 0x40000;
  game.entries[1].nameLength = 6 | 0x10000;
  game.entries[2].nameLength = 6 | 0x20000;
  Sandbox box;
  ASSERT_TRUE(extracted(box, game.bytes()));
  // The first entry grows from 3 bytes to 8, so both records behind it move by 5. The second is
  // also replaced without changing size and the third only moves, which covers the three ways a
  // record can be written.
  box.write("T/a.txt", "one more");
  box.write("T/b.txt", "TWO");
  const Outcome outcome = box.run({"--json", "--repack", "T", "--output", "new.exe", "game.exe"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(changes(outcome.out), (std::vector<std::string>{"replaced", "replaced", "same"}));
  game.entries[0].data = "one more";
  game.entries[1].data = "TWO";
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
}

TEST(Repack, AnEntryLeftOutByAPatternStillTakesItsFile) {
  // Extraction merges the two directories, which the pattern, blind to the case of a-z
  // alone, tells apart: the file holds the second entry's bytes.
  Executable game;
  // The two stored bytes are one letter in its small and its capital form. In the pattern the
  // capital is given in UTF-8, the stored name has it in windows-1252, and the program has to
  // bring them together for the exclusion to take the second entry.
  game.entries = {entry("\xE9\\a.txt", "first"), entry("\xC9\\a.txt", "second!")};
  Sandbox box;
  box.write("game.exe", game.bytes());
  ASSERT_EQ(
      box.run({"--quiet", "--charset", "windows-1252", "--output-dir", "T", "game.exe"}).status, 0);
  const Outcome outcome =
      box.run({"--json", "--charset", "windows-1252", "--exclude", "\xC3\x89\\*", "--repack", "T",
               "--output", "new.exe", "game.exe"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // If the excluded entry gave up its claim to the file, the first would become the last of that
  // name and take "second!" as its data. It has to be ruled out before the pattern is applied, and
  // the new file then equals the input.
  EXPECT_EQ(changes(outcome.out), (std::vector<std::string>{"kept: later entry of the same name",
                                                            "kept: left out by a pattern"}));
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
}

TEST(Repack, ANewFileWhoseNameIsTooLongToBeReadBackIsLeftOut) {
#ifdef _WIN32
  GTEST_SKIP() << "a path beyond 32 KiB needs a POSIX host";
#else
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  // 140 directories of 240 bytes: a stored name beyond the 32,767 bytes of its count. Made
  // from directory to directory, as no path that long can be given at once.
  const std::string part(240, 'd');
  int at = ::open((box.work() / "T").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  std::string shown = "T";
  // Each round makes one directory and steps into it through the descriptor of the one above,
  // which is closed after the step. The stored name reaches 140 * 241 + 5 = 33,745 bytes, beyond
  // the 32,767 that can be counted.
  for (int i = 0; i < 140; ++i) {
    ASSERT_EQ(::mkdirat(at, part.c_str(), 0755), 0);
    const int below = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = below;
    ASSERT_GE(at, 0);
    shown += "/" + part;
  }
  const int file = ::openat(at, "x.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(at);
  const Outcome outcome = box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 1);
  // The path is shown by its ends and its length, not whole.
  const std::string path = shown + "/x.txt";
  // The shown path is cut to its first and last 40 bytes, with its full length behind. The plain
  // '\n' is enough here, as this part is built for POSIX alone.
  EXPECT_EQ(outcome.err, "morvik: " + path.substr(0, 40) + "..." + path.substr(path.size() - 40) +
                             " (" + std::to_string(path.size()) +
                             " bytes): the name is too long to be stored\n");
  EXPECT_EQ(readFile(box.work() / "new.exe"), sampleMod().bytes());
  // The sandbox goes the same way.
  at = ::open((box.work() / "T").c_str(), O_RDONLY | O_DIRECTORY);
  // The descriptors are kept open this time, since removing a directory needs its parent: chain[i
  // - 1] is the one that holds chain[i].
  std::vector<int> chain{at};
  for (int i = 0; i < 140; ++i) {
    chain.push_back(::openat(chain.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
  }
  ::unlinkat(chain.back(), "x.txt", 0);
  // Goes from the deepest directory up, because only an empty directory can be removed. The file
  // at the bottom went before the loop for the same reason.
  for (int i = 140; i > 0; --i) {
    ::close(chain[i]);
    ::unlinkat(chain[i - 1], part.c_str(), AT_REMOVEDIR);
  }
  ::close(chain[0]);
#endif
}

TEST(Repack, ANewFileWhoseNameCannotBeStoredIsLeftOutAndSaysSo) {
  Sandbox box;
  box.write("game.exe", sampleMod().bytes());
  ASSERT_EQ(
      box.run({"--quiet", "--charset", "windows-1251", "--output-dir", "T", "game.exe"}).status, 0);
  // Named in UTF-8 on every host, through char8_t: "été", whose letters 1251 lacks, and "да".
  std::ofstream(box.work() / fs::path(u8"T/\u00E9t\u00E9.txt"), std::ios::binary) << "summer";
  std::ofstream(box.work() / fs::path(u8"T/\u0434\u0430.txt"), std::ios::binary) << "yes";
  const Outcome outcome = box.run(
      {"--quiet", "--charset", "windows-1251", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "morvik: " + hostSpelling("T/\xC3\xA9t\xC3\xA9.txt") +
                             ": the name cannot be written in windows-1251" + kEol);
  Executable expected = sampleMod();
  // The name is stored in the two bytes of the chosen code page and not in the tree's UTF-8. The
  // file that cannot be named costs a message and status 1, and does not keep the other from going
  // in.
  expected.entries.push_back(entry("\xE4\xE0.txt", "yes"));
  EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());
}

TEST(Repack, ANewFileWhoseNameWouldMeetAnotherInTheGameIsLeftOutAndSaysSo) {
  // The game's file system ignored letter case, so a new file may not be a file where another
  // name has a directory, or the other way round, nor another's name in other letter case:
  // the game written would fail its test, and extraction could not make the file.
  const std::string bothWays = ": another entry's name makes it both a file and a directory";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> edit;  // of the tree
    std::vector<std::string> notAdded;          // each path, with its cause
    std::vector<Record> added;
    bool caseKept = false;  // needs names that differ only in letter case side by side
  };
  const std::vector<Case> cases = {
      {"a directory where an entry is a file",
       [](const fs::path& t) {
         // The entry's own file is replaced by a directory of the same name. The entry finds no
         // regular file and keeps its data, which is why the expected game is the unchanged
         // sample, and the file inside the directory has no place beside it.
         fs::remove(t / "readme.txt");
         put(t / "readme.txt/inner.txt", "in");
       },
       {"T/readme.txt/inner.txt" + bothWays},
       {}},
      {"a file where entries have a directory",
       [](const fs::path& t) { put(t / "SAVES", "s"); },
       {"T/SAVES" + bothWays},
       {},
       true},
      {"a directory of an entry's name but for letter case",
       [](const fs::path& t) { put(t / "README.TXT/inner.txt", "in"); },
       {"T/README.TXT/inner.txt" + bothWays},
       {},
       true},
      {"two new files, one where the other has a directory",
       [](const fs::path& t) {
         // "X" comes before "x/X" in byte order, 0x58 against 0x78, so it is admitted first and
         // the other is measured against it. The rule therefore holds among new files as it does
         // between a new file and an entry.
         put(t / "X", "file");
         put(t / "x/X", "below");
       },
       {"T/x/X" + bothWays},
       {entry("X", "file")},
       true},
      {"a new file of an entry's name but for letter case",
       [](const fs::path& t) { put(t / "README.txt", "other"); },
       {"T/README.txt: another entry has this name but for letter case"},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a host that ignores letter case the two spellings would be one file, and the edit would
    // not set up the clash the case describes. The first case needs no such pair and runs
    // everywhere.
    if (c.caseKept && kBuiltForTraits.ignoresCase) continue;
    Sandbox box;
    ASSERT_TRUE(extracted(box, sampleMod().bytes()));
    c.edit(box.work() / "T");
    const Outcome outcome =
        box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
    EXPECT_EQ(outcome.status, 1);
    std::string err;
    for (const std::string& line : c.notAdded) err += "morvik: " + hostSpelling(line) + kEol;
    EXPECT_EQ(outcome.err, err);
    Executable expected = sampleMod();
    expected.entries.insert(expected.entries.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());
    EXPECT_EQ(box.run({"--test", "--quiet", "new.exe"}).status, 0);
  }
}

TEST(Repack, NewFilesDeepInTheTreeMeetAndGoInByTheByteOrderOfTheirWholeNames) {
  if (kBuiltForTraits.ignoresCase) GTEST_SKIP() << "needs names that differ only in letter case";
  // 20 directories of 150 bytes above them all, so that only the parts below tell the order:
  // "a b\x.txt", "a.txt" and "a\y.txt" go as whole names go (" " and "." before "\"), the
  // stored bytes of windows-1252 put "€" (0x80) before "ÿ" (0xFF), whose UTF-8 goes the other
  // way, and the tree's order picks which of two names that meet is added.
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += std::string(150, 'd') + "/";
  Sandbox box;
  Executable game;
  game.entries = {entry("old.txt", "old")};
  ASSERT_TRUE(extracted(box, game.bytes()));
  const fs::path below = box.work() / "T" / deep;
  for (const char* name : {"a b/x.txt", "a.txt", "a/y.txt", "\xC3\xBF.txt", "\xE2\x82\xAC.txt",
                           "Q/one.txt", "q/two.txt", "N.txt", "n.txt", "m", "M/z.txt",
                           "\xD0\xB6 b/x.txt", "\xD0\xB6.txt", "\xD0\xB6/y.txt"}) {
    // Each file holds its own path in the tree as its data. After directories have been merged and
    // spellings changed, the data still tells which file a record came from.
    put(below / name, name);
  }
  const Outcome outcome = box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 1);
  // Told in the byte order of the paths in the tree.
  const std::string shown = "morvik: T/" + deep;
  const std::string unwritable = ": the name cannot be written in windows-1252\n";
  // Of two names that meet, the one earlier in byte order stays: "M/z.txt" (0x4D) precedes "m"
  // (0x6D), and "N.txt" precedes "n.txt". The last three names follow from the byte after the
  // letter: a space is 0x20, a dot 0x2E and a slash 0x2F.
  EXPECT_EQ(outcome.err, shown + "m: another entry's name makes it both a file and a directory\n" +
                             shown + "n.txt: another entry has this name but for letter case\n" +
                             shown + "\xD0\xB6 b/x.txt" + unwritable + shown + "\xD0\xB6.txt" +
                             unwritable + shown + "\xD0\xB6/y.txt" + unwritable);
  std::string stored = deep;
  std::replace(stored.begin(), stored.end(), '/', '\\');
  // "q/two.txt" goes in as "Q\two.txt": the two directories become one, under the spelling that
  // came first. Its data still reads "q/two.txt", which shows that the file was taken from the
  // other directory.
  for (const auto& [name, data] :
       std::vector<std::pair<std::string, std::string>>{{"M\\z.txt", "M/z.txt"},
                                                        {"N.txt", "N.txt"},
                                                        {"Q\\one.txt", "Q/one.txt"},
                                                        {"Q\\two.txt", "q/two.txt"},
                                                        {"a b\\x.txt", "a b/x.txt"},
                                                        {"a.txt", "a.txt"},
                                                        {"a\\y.txt", "a/y.txt"},
                                                        {"\x80.txt", "\xE2\x82\xAC.txt"},
                                                        {"\xFF.txt", "\xC3\xBF.txt"}}) {
    game.entries.push_back(entry(stored + name, data));
  }
  EXPECT_EQ(readFile(box.work() / "new.exe"), game.bytes());
  EXPECT_EQ(box.run({"--test", "--quiet", "new.exe"}).status, 0);
}

TEST(Repack, ANewFileInADirectoryOfOtherLetterCaseGoesInUnderTheEntriesSpelling) {
  if (kBuiltForTraits.ignoresCase) GTEST_SKIP() << "the host keeps one spelling of a directory";
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  // The tree now has both media and MEDIA. Stored as "MEDIA\new.bmp", the entry would have made a
  // second spelling of a directory that the game already names.
  put(box.work() / "T/MEDIA/new.bmp", "new");
  Outcome outcome = box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  Executable expected = sampleMod();
  expected.entries.push_back(entry("media\\new.bmp", "new"));
  EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());

  // Edited where it was made, it is found there: the two directories are one, as the next
  // extraction makes them.
  box.write("T/MEDIA/new.bmp", "newer");
  // The input is now the game just written, whose entry is "media\new.bmp", while T/media holds no
  // such file. If the search looked at the exact spelling alone, the entry would be kept without
  // its edit and the file would look new.
  outcome = box.run({"--quiet", "--repack", "T", "--output", "newer.exe", "new.exe"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expected.entries.back() = entry("media\\new.bmp", "newer");
  EXPECT_EQ(readFile(box.work() / "newer.exe"), expected.bytes());
}

TEST(Repack, WhatIsNotARegularFileInTheTreeIsNotAddedAndSaysSo) {
  if (!kLinksAndPipes) GTEST_SKIP() << "needs links and named pipes";
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  box.write("asset.bmp", "outside");
  fs::create_symlink("../asset.bmp", box.work() / "T/media/asset.bmp");
  // From T/media this link leads back to the work directory, which holds T. A walk that followed
  // it would come to its own start again and find game.exe on the way.
  fs::create_directory_symlink("../..", box.work() / "T/media/up");
  ASSERT_TRUE(makePipe(box.work() / "T/fifo"));
  const Outcome outcome = box.run({"--json", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 1);
  std::vector<std::string> told;
  for (std::size_t start = 0, end; (end = outcome.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const Json object = Json::parse(outcome.out.substr(start, end - start));
    if (object["type"] == "problem") told.push_back(object.dump());
  }
  // Both lists are sorted because the order in which the problems are told is not what this test
  // is about. They can be compared as text, as the JSON library writes an object's keys in sorted
  // order.
  std::sort(told.begin(), told.end());
  std::vector<std::string> expected;
  for (const char* path : {"T/fifo", "T/media/asset.bmp", "T/media/up"}) {
    expected.push_back(Json{{"type", "problem"},
                            {"path", path},
                            {"problem", "not added"},
                            {"cause", "not a regular file"}}
                           .dump());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(told, expected);
  EXPECT_EQ(readFile(box.work() / "new.exe"), sampleMod().bytes());
}

TEST(Repack, WhateverTheEditsTheGameWrittenPassesItsTestAndComesBackFromItsExtraction) {
  // Random edits of a game's extraction, with names that meet in letter case, files where
  // directories were and directories where files were, links and pipes.
  std::mt19937 random(24);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::vector<std::string> pieces = {"a",     "A",          "media",      "MEDIA",
                                           "Media", "readme.txt", "README.TXT", "x"};
  auto randomName = [&](char separator) {
    std::string name;
    for (std::size_t part = 0, parts = 1 + pick(3); part < parts; ++part) {
      if (part > 0) name += separator;
      name += pieces[pick(pieces.size())];
    }
    return name;
  };
  auto randomBytes = [&] {
    std::string bytes(pick(20), '\0');
    for (char& c : bytes) c = static_cast<char>('a' + pick(26));
    return bytes;
  };
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Sandbox box;
    // A game that passes its test, as the cautious user's does.
    Executable game;
    // Random names often clash, as "a" with "a\x" does, so games are drawn until one passes the
    // test. This gives the round a clean start: the extraction that follows must then end with 0,
    // and a fault found later comes from the edits or the repack.
    do {
      game.entries.clear();
      for (std::size_t i = 0, count = 1 + pick(6); i < count; ++i) {
        game.entries.push_back(entry(randomName('\\'), randomBytes()));
      }
      box.write("game.exe", game.bytes());
    } while (box.run({"--test", "--quiet", "game.exe"}).status != 0);
    ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 0);

    const fs::path tree = box.work() / "T";
    for (std::size_t edit = 0, edits = 2 + pick(6); edit < edits; ++edit) {
      const fs::path at = tree / randomName('/');
      std::error_code error;
      // The last two edits are left out where links and pipes cannot be made. Writing a file has
      // two of the numbers, so it comes up more often than the other edits.
      switch (pick(kLinksAndPipes ? 5 : 3)) {
        case 0:  // a new file, or new bytes for one
        case 1:
          // The error_code form lets an impossible edit pass, such as a directory wanted below a
          // plain file. The edit is then skipped, and the exception that would have ended the test
          // is not thrown.
          fs::create_directories(at.parent_path(), error);
          if (!error && !fs::is_directory(at)) std::ofstream(at, std::ios::binary) << randomBytes();
          break;
        case 2: fs::remove_all(at, error); break;
        case 3:
          fs::create_directories(at.parent_path(), error);
          if (!error) fs::create_symlink("elsewhere", at, error);
          break;
        case 4:
          fs::create_directories(at.parent_path(), error);
          // symlink_status looks at the name itself. A link planted earlier points to a target
          // that may not exist, and a check that followed it would call the place free.
          if (!error && !fs::exists(fs::symlink_status(at))) makePipe(at);
          break;
      }
    }
    const Outcome repacked =
        box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
    // Status 1 is allowed, since the edits may leave files that cannot be added. What must hold is
    // the result: the new game passes its test, extracts in full into an empty T2, and a repack of
    // that unedited tree gives the same bytes again.
    ASSERT_LE(repacked.status, 1) << repacked.err;
    EXPECT_EQ(box.run({"--test", "--quiet", "new.exe"}).status, 0);
    ASSERT_EQ(box.run({"--quiet", "--output-dir", "T2", "new.exe"}).status, 0);
    const Outcome again =
        box.run({"--quiet", "--repack", "T2", "--output", "again.exe", "new.exe"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(box.work() / "again.exe"), readFile(box.work() / "new.exe"));
  }
}

TEST(Repack, ANewFileThatWindowsCannotSpellInItsCodePageIsLeftOutAndSaysSo) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX names are bytes, each spelt as it is";
#else
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  std::ofstream(box.work() / fs::path(u8"T/\u65E5\u672C.txt"), std::ios::binary) << "x";
  const Outcome outcome = box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 1);
  // The start and the cause are checked apart, leaving out how the message spells the characters
  // that the code page lacks.
  EXPECT_TRUE(outcome.err.starts_with("morvik: T\\")) << outcome.err;
  EXPECT_NE(outcome.err.find(": the name cannot be spelt in the system's code page"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(readFile(box.work() / "new.exe"), sampleMod().bytes());
#endif
}

TEST(Repack, RefusesBeforeAnythingIsMade) {
  Executable cutShort = sampleMod();
  // The last entry has no data, so any length above 0 claims bytes that belong to what follows the
  // records. 100 goes beyond the file, while the 4 of the next layout stays inside it and ends in
  // the footer.
  cutShort.entries.back().dataLength = 100;  // runs past the end of the file
  Executable intoFooter = sampleMod();
  intoFooter.entries.back().dataLength = 4;  // ends inside the footer word
  Executable unreadable = sampleMod();
  unreadable.entries.push_back({"x", "", 0, {}});
  Executable negative = sampleMod();
  negative.entries[1].dataLength = -3;
  const std::string notWellFormed =
      "its entry records do not end where its footer begins ('morvik --test' tells why)";
  struct Case {
    const char* what;
    std::string input;
    std::string err;
  };
  const Case cases[] = {
      {"data cut short", cutShort.bytes(), "game.exe: " + notWellFormed},
      {"records that end in the footer", intoFooter.bytes(), "game.exe: " + notWellFormed},
      {"an unreadable record", unreadable.bytes(), "game.exe: " + notWellFormed},
      {"a negative data length", negative.bytes(), "game.exe: " + notWellFormed},
      {"no DarkBasic data", "MZ just a program",
       "game.exe: not an executable with DarkBasic classic data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("game.exe", c.input);
    fs::create_directory(box.work() / "T");
    // A tree with one matching file would be accepted, so the refusal must come from the input.
    // The snapshot after it then shows that the check came before anything was written.
    box.write("T/readme.txt", "hello");
    const Tree before = box.tree();
    const Outcome outcome = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "morvik: " + c.err + kEol);
    EXPECT_EQ(box.tree(), before);
  }
}

TEST(Repack, RefusesSizesBeyondTheFormatBeforeAnythingIsMade) {
  if (!kLinksAndPipes) GTEST_SKIP() << "needs files with holes";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, uintmax_t>> files;
    std::string err;
  };
  const Case cases[] = {
      {"a file too large for an entry",
       {{"T/readme.txt", uintmax_t{1} << 31}},
       "T/readme.txt: the file is too large for an entry: 2147483648 bytes, of at most "
       "2147483647"},
      {"files too large together",
       {{"T/media/title.bmp", uintmax_t{1} << 30}, {"T/big.bin", uintmax_t{1} << 30}},
       "new.exe: the new file would be " +
           std::to_string(sampleMod().bytes().size() - 7 + (std::size_t{2} << 30) + 16) +
           " bytes, more than the format's 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(extracted(box, sampleMod().bytes()));
    for (const auto& [name, size] : c.files) {
      box.write(name, "");
      // Growing an empty file this way leaves a hole, so a size of gigabytes takes hardly any disk
      // space or time.
      fs::resize_file(box.work() / name, size);
    }
    const Outcome outcome = box.run({"--repack", "T", "--output", "new.exe", "game.exe"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "morvik: " + c.err + kEol);
    EXPECT_FALSE(fs::exists(box.work() / "new.exe"));
    // The two are game.exe and T. A temp file left beside them would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(box.work()), fs::directory_iterator()), 2);
  }
}

TEST(Repack, ReplacesTheInputItselfWholeOrNotAtAll) {
  Sandbox box;
  const std::string game = sampleMod().bytes();
  ASSERT_TRUE(extracted(box, game));
  box.write("T/readme.txt", std::string(5000, 'x'));
#ifndef _WIN32
  // An unusual mode is chosen so that a new file created with common defaults would not have it by
  // chance. The check at the end then shows that the mode was carried over to the file that
  // replaced the input.
  ASSERT_EQ(::chmod((box.work() / "game.exe").c_str(), 0751), 0);
#endif
  const std::vector<std::string> inPlace = {"--quiet",  "--repack", "T",
                                            "--output", "game.exe", "game.exe"};
  if (kFileLimitsAndTerminals) {
    // Writing fails half way: the input keeps its bytes, and nothing else is left.
    RunOptions limited;
    // The limit lies below the 5000 bytes of the new readme, so the write is certain to break off.
    // This run must precede the one that succeeds, as it needs the original bytes still in place
    // to prove that they survived.
    limited.fileSizeLimit = 2000;
    const Outcome failed = box.run(inPlace, limited);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.err, "morvik: game.exe: File too large" + kEol);
    EXPECT_EQ(readFile(box.work() / "game.exe"), game);
    EXPECT_EQ(std::distance(fs::directory_iterator(box.work()), fs::directory_iterator()), 2);
  }
  const Outcome replaced = box.run(inPlace);
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  Executable expected = sampleMod();
  expected.entries[2] = entry("readme.txt", std::string(5000, 'x'));
  EXPECT_EQ(readFile(box.work() / "game.exe"), expected.bytes());
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat((box.work() / "game.exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0751u);
#endif
  EXPECT_EQ(std::distance(fs::directory_iterator(box.work()), fs::directory_iterator()), 2);
}

TEST(Repack, ADirectoryOfTheTreeThatCannotBeReadEndsTheRunBeforeAnythingIsMade) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX permissions";
#else
  Sandbox box;
  ASSERT_TRUE(extracted(box, sampleMod().bytes()));
  fs::permissions(box.work() / "T/media/sounds", fs::perms::none);
  // Root is held to no permission: the run is nobody's, who may enter the sandbox.
  RunOptions options;
  if (::geteuid() == 0) {
    options.unprivileged = true;
    // The user without rights needs leave to pass through the parent directory and to read and
    // write in the work directory. Otherwise the run would fail on the sandbox itself and not on
    // the directory under test.
    fs::permissions(box.work().parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(box.work(), fs::perms::others_all, fs::perm_options::add);
  }
  const Outcome outcome = box.run({"--repack", "T", "--output", "new.exe", "game.exe"}, options);
  // The rights are given back before any check or skip can leave the test, because a directory
  // nobody may read would stand in the way of clearing up the sandbox.
  fs::permissions(box.work() / "T/media/sounds", fs::perms::owner_all);
  if (!outcome.unstarted.empty()) GTEST_SKIP() << outcome.unstarted;
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "morvik: T/media/sounds: " + std::string(std::strerror(EACCES)) + kEol);
  EXPECT_FALSE(fs::exists(box.work() / "new.exe"));
#endif
}

TEST(Repack, ATreeThatIsNotThereIsOneLine) {
  Sandbox box;
  box.write("game.exe", sampleMod().bytes());
  const Outcome outcome = box.run({"--repack", "missing", "--output", "new.exe", "game.exe"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  // Only the start is compared, as the system's words for a missing directory differ from host to
  // host.
  EXPECT_TRUE(outcome.err.starts_with("morvik: missing: ")) << outcome.err;
  EXPECT_FALSE(fs::exists(box.work() / "new.exe"));
}

TEST(Repack, AnOutputThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string output;                          // as given
    // A device is the host's own and must not be created, so its plant is empty and the loop skips
    // the call. The others are made in the work directory before the snapshot.
    std::function<void(const fs::path&)> plant;  // none for the host's own
  };
  std::vector<Case> cases = {
      {"a directory", "out", [](const fs::path& at) { fs::create_directory(at); }},
  };
  if (kLinksAndPipes) {
    cases.push_back({"a named pipe", "pipe", [](const fs::path& at) { makePipe(at); }});
    cases.push_back({"the null device", "/dev/null", nullptr});
  } else {
    cases.push_back({"the null device", "NUL", nullptr});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(extracted(box, sampleMod().bytes()));
    box.write("T/readme.txt", "edited");
    if (c.plant) c.plant(box.work() / c.output);
    const Tree before = box.tree();
    RunOptions guarded;
    // A run that opened the pipe would wait for a reader forever.
    if (kFileLimitsAndTerminals) guarded.timeLimit = 60;
    const Outcome outcome = box.run({"--repack", "T", "--output", c.output, "game.exe"}, guarded);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "morvik: " + c.output + ": not a regular file" + kEol);
    EXPECT_EQ(box.tree(), before);
#ifndef _WIN32
    struct stat info {};
    // A program that puts its result in place by replacing the output would turn the device into a
    // plain file. Outside the sandbox the snapshot cannot show that, so the device's type is
    // looked at directly.
    if (!c.plant) {
      EXPECT_TRUE(::stat(c.output.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    }
#endif
  }
}

TEST(Repack, ATempFileThatAnUnfinishedExtractionLeftIsNeverAdded) {
  // The game has an entry of its own named tmp.tmp; a killed extraction left a temp file in k,
  // and the user added files of names much alike.
  Executable game;
  game.entries = {entry("tmp.tmp", "the game's"), entry("k\\x.bin", "x")};
  Sandbox box;
  ASSERT_TRUE(extracted(box, game.bytes()));
  // The two names differ in their ending: the first follows the form of the program's temp files
  // and the second goes on with ".tmp". A looser match would drop a user's file without putting it
  // in the game.
  box.write("T/k/.x.bin.morvik-ab12cd", "part of x");
  box.write("T/k/.x.morvik-1.tmp", "a user's");
  const Outcome outcome = box.run({"--quiet", "--repack", "T", "--output", "new.exe", "game.exe"});
  // The leftover is reported as a warning, so the status is 0. The entry tmp.tmp and its file are
  // not touched by the rule either, as the name alone, without the program's own form, means
  // nothing.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "morvik: " + hostSpelling("T/k/.x.bin.morvik-ab12cd") +
                             ": not added: a temp file of an extraction that did not finish" +
                             kEol);
  Executable expected = game;
  expected.entries.push_back(entry("k\\.x.morvik-1.tmp", "a user's"));
  EXPECT_EQ(readFile(box.work() / "new.exe"), expected.bytes());

  // The next option-mode extraction into the tree removes it, and only it.
  ASSERT_EQ(box.run({"--quiet", "--output-dir", "T", "game.exe"}).status, 0);
  EXPECT_FALSE(fs::exists(box.work() / "T/k/.x.bin.morvik-ab12cd"));
  EXPECT_TRUE(fs::exists(box.work() / "T/k/.x.morvik-1.tmp"));
  EXPECT_EQ(readFile(box.work() / "T/tmp.tmp"), "the game's");
}

}  // namespace
}  // namespace morvik
