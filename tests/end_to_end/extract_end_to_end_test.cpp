// The built program in extract mode: the tree it writes, file by file, and nothing outside it.

#include <gtest/gtest.h>

#include "fixture.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;
using namespace sandbox;

// What the sandbox holds besides the output tree.
Tree withInput(const std::string& input, const std::string& bytes, Tree output) {
  // Keys are relative to the sandbox root, and a directory's key ends in a slash with empty
  // content, so "GAME.dir/" becomes "work/GAME.dir/". Callers compare the result with box.tree()
  // for equality, so a stray file anywhere in the sandbox fails the test as surely as a missing
  // one.
  Tree tree{{"work/", ""}, {"work/" + input, bytes}};
  // The parameter is taken by value, so moving the contents out leaves the caller's tree alone.
  // The paths are map keys, hence const, and are copied into the new key.
  for (auto& [path, content] : output) tree["work/" + path] = std::move(content);
  return tree;
}

TEST(Extract, WritesEveryFileByteForByteAtItsStoredPath) {
  // The count is needed because of the zero byte inside: built from the bare literal, the string
  // would end after the first five bytes.
  const std::string bitmap("BM\r\n\x1A\0end", 9);
  Executable exe;
  // The entries cover binary data, an empty file, both kinds of line end, and a directory below
  // one that already exists. Their lengths, 512 + 9 + 0 + 15 + 4, give the 540 of the summary
  // expected below.
  exe.entries = {entry("media\\sounds\\every byte.raw", fixture::everyByte()),
                 entry("media\\title screen.bmp", bitmap), entry("saves\\empty.dat", ""),
                 entry("readme.txt", "line 1\r\nline 2\n"),
                 entry("media\\sounds\\deep\\er\\still.wav", "RIFF")};
  const std::string bytes = exe.bytes();
  // Typed in upper case, found on disk in lower case.
  const std::string out = kTakesSpellingOnDisk ? "game.dir" : "GAME.dir";
  const Tree expected = withInput("game.exe", bytes,
                                  {
                                      {out + "/", ""},
                                      {out + "/media/", ""},
                                      {out + "/media/sounds/", ""},
                                      {out + "/media/sounds/every byte.raw", fixture::everyByte()},
                                      {out + "/media/sounds/deep/", ""},
                                      {out + "/media/sounds/deep/er/", ""},
                                      {out + "/media/sounds/deep/er/still.wav", "RIFF"},
                                      {out + "/media/title screen.bmp", bitmap},
                                      {out + "/saves/", ""},
                                      {out + "/saves/empty.dat", ""},
                                      {out + "/readme.txt", "line 1\r\nline 2\n"},
                                  });
  const std::string expectedReport =
      report({"      512 media\\sounds\\every byte.raw", "        9 media\\title screen.bmp",
              "        0 saves\\empty.dat", "       15 readme.txt",
              "        4 media\\sounds\\deep\\er\\still.wav",
              summary("00000200", "      540", "        5")});

  Sandbox box;
  box.write("game.exe", bytes);
  // This run types the name in upper case and the next in lower case, yet both are held to one
  // expected tree. If the typed spelling chose the directory's name, the second run could leave
  // another directory beside the first.
  Outcome first = box.run({"GAME.EXE"});
  EXPECT_EQ(first.out, expectedReport);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(box.tree(), expected);

  // Again over the existing tree: the same report and the same files.
  Outcome second = box.run({"game.exe"});
  EXPECT_EQ(second.out, expectedReport);
  EXPECT_EQ(box.tree(), expected);

  // List mode reports the same and touches nothing.
  Outcome listed = box.run({"-L", "game.exe"});
  EXPECT_EQ(listed.out, expectedReport);
  EXPECT_EQ(box.tree(), expected);
}

// The same bytes stand under a short and a long name, so the reports must be equal and the two
// output trees must match once their directory names are cut off. Only the directory's name may
// depend on how the executable was opened.
TEST(Extract, ALongNameIsOpenedUnderItsShortName) {
  const std::string bytes = fixture::sampleGame().bytes();
  const std::string longName = "My Long Game Name.exe";
  Sandbox box;
  box.write("GAME.EXE", bytes);
  box.write(longName, bytes);
  const std::string opened = box.shortName(longName);
  // The output directory takes the opened name with its last extension replaced: if the host has
  // no short name and gives the long one back, this is "My Long Game Name.dir".
  const std::string dir = opened.substr(0, opened.rfind('.')) + ".dir";
#ifdef _WIN32
  EXPECT_NE(opened, longName) << "the host keeps no short name for it";
#endif
  Outcome game = box.run({"game.exe"});
  EXPECT_EQ(game.status, 0);
  // In quotes or not, the whole tail is the name.
  for (const std::string& typed : {"\"" + longName + "\"", longName}) {
    SCOPED_TRACE(typed);
    // Listing comes before extracting, so in the first pass the name is resolved while no output
    // directory for it exists. In the second pass the extraction runs over the tree of the first
    // and must still report the same.
    EXPECT_EQ(box.run({"-l", typed}).out, game.out);
    Outcome extracted = box.run({typed});
    EXPECT_EQ(extracted.out, game.out);
    EXPECT_EQ(extracted.status, 0);
  }
  Tree tree = box.tree(), fromGame, fromLong;
  for (const auto& [path, content] : tree) {
    // 14 is the length of "work/GAME.dir/". The next line cuts the same way: 5 for "work/", the
    // directory's name, and 1 for the slash. What is left is relative to each output directory, so
    // the two maps can be compared.
    if (path.starts_with("work/GAME.dir/")) fromGame[path.substr(14)] = content;
    if (path.starts_with("work/" + dir + "/")) fromLong[path.substr(6 + dir.size())] = content;
  }
  // Two empty maps would be equal, so the comparison below needs this check first.
  EXPECT_FALSE(fromGame.empty());
  EXPECT_EQ(fromLong, fromGame);
}

TEST(Extract, ATruncatedEntryIsFilledWithZeroBytes) {
  Executable exe;
  Record cut = entry("cut.bin", "abc");
  // The length is raised after entry() has set up the record, so the file still holds only the 3
  // bytes of "abc". Another 8 bytes follow them up to the end of the executable, which makes 11 to
  // read and leaves 20 - 11 = 9 missing.
  cut.dataLength = 20;  // runs over the footer and the trailer, and past the end
  exe.entries = {cut};
  const std::string bytes = exe.bytes();
  Sandbox box;
  box.write("CUT.EXE", bytes);
  Outcome outcome = box.run({"cut.exe"});
  EXPECT_EQ(outcome.status, 1);  // a damaged download is no success
  EXPECT_TRUE(outcome.out.find("       20 cut.bin\r\n          (cut short: 9 bytes missing)\r\n") !=
              std::string::npos)
      << outcome.out;
  // The file still gets its full stated length of 20: the 3 bytes of data, the 8 that happen to
  // follow in the executable, then 9 zeros.
  EXPECT_EQ(box.tree().at("work/CUT.dir/cut.bin"),
            "abc" + bytes.substr(bytes.size() - 8) + std::string(9, '\0'));
}

// Checks both sides of two limits: a directory part of 49 characters and a file name of 103 are
// written, while 50 and 104 end the run with status 2. Moving either limit by one breaks one half
// of the test.
TEST(Extract, NamesAtTheCommandLineLimits) {
  const std::string dir49(49, 'd'), file103(103, 'f');
  Executable fits;
  fits.entries = {entry(dir49 + "\\x.txt", "x"), entry(file103, "y")};
  Sandbox box;
  box.write("GAME.EXE", fits.bytes());
  Outcome outcome = box.run({"game.exe"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  Tree tree = box.tree();
  EXPECT_EQ(tree.at("work/GAME.dir/" + dir49 + "/x.txt"), "x");
  EXPECT_EQ(tree.at("work/GAME.dir/" + file103), "y");

  const std::string failure =
      "Illegal function call in line 0 of module MORVIK   at address 0301:0000";
  for (const std::string& name : {std::string(50, 'd') + "\\x.txt", std::string(104, 'f')}) {
    Executable tooLong;
    tooLong.entries = {entry(name, "z")};
    // A fresh sandbox for each name, hiding the outer one, so that no output directory from an
    // earlier run is there.
    Sandbox box;
    box.write("GAME.EXE", tooLong.bytes());
    Outcome outcome = box.run({"game.exe"});
    EXPECT_EQ(outcome.status, 2);
    // The message must be the last thing printed: the run stops at the entry, with no summary
    // after it.
    EXPECT_TRUE(outcome.out.ends_with("\r\n" + failure + "\r\n")) << outcome.out;
  }
}

// The names try parent steps, absolute and drive paths, empty or dotted parts, and characters that
// are wildcards, quotes, pipes or controls. Each must be refused with a note while the run goes
// on, and the whole sandbox is compared, so a file landing beside GAME.dir would show.
TEST(Extract, HostileNamesWriteNothingOutsideTheOutputDirectory) {
  const std::vector<std::string> hostile = {
      "..\\up.txt",
      "media\\..\\..\\up2.txt",
      "\\root.txt",
      "trail\\",
      ".",
      "...",
      "a\\\\b.txt",
      "C:drive.txt",
      "a/../../slash.txt",
      "star*.txt",
      "quote\".txt",
      "ctl\x01.txt",
      "..",
      " . \\x.txt",
      "pipe|.txt",
      "new\r\nline.txt",
  };
  Executable exe;
  for (const std::string& name : hostile) exe.entries.push_back(entry(name, "bad"));
  // Placed last, so its presence in the tree proves that the refusals before it did not stop the
  // run.
  exe.entries.push_back(entry("fine.txt", "good"));
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Outcome outcome = box.run({"game.exe"});
  EXPECT_EQ(outcome.status, 1);
  // "trail\" has the harmless directory part "trail", which is made; the entry is not.
  EXPECT_EQ(box.tree(),
            withInput("GAME.EXE", exe.bytes(),
                      {{"GAME.dir/", ""}, {"GAME.dir/trail/", ""}, {"GAME.dir/fine.txt", "good"}}));
  // Counts the notes to match them one to one with the hostile names. The search is for the note
  // alone, so the name holding a line break cannot upset the count, and stepping at by one keeps
  // find from meeting the same note again.
  std::size_t notes = 0;
  for (std::size_t at = 0;
       (at = outcome.out.find("(not written: unsafe name)", at)) != std::string::npos; ++at) {
    ++notes;
  }
  EXPECT_EQ(notes, hostile.size());
}

TEST(Extract, AFailedDirectoryNeverMovesTheRunOutOfItsStartDirectory) {
  // A file "media", then an entry under media\sub\ that cannot be placed, then more entries.
  Executable exe;
  // The order matters: "media" must already be a file when media\sub is wanted, and the two later
  // entries show where the run stands after that failure. They must land directly under GAME.dir.
  exe.entries = {entry("media", "a file"), entry("media\\sub\\x.bmp", "lost"),
                 entry("after.txt", "after"), entry("other\\y.txt", "y")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Outcome outcome = box.run({"game.exe"});
  // The unwritten entry still counts in the summary: 6 + 4 + 5 + 1 = 16 bytes in 4 entries.
  EXPECT_EQ(outcome.out,
            report({"        6 media", "        4 media\\sub\\x.bmp",
                    "          (not written: the file could not be made)", "        5 after.txt",
                    "        1 other\\y.txt", summary("00000200", "       16", "        4")}));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(box.tree(), withInput("GAME.EXE", exe.bytes(),
                                  {{"GAME.dir/", ""},
                                   {"GAME.dir/media", "a file"},
                                   {"GAME.dir/after.txt", "after"},
                                   {"GAME.dir/other/", ""},
                                   {"GAME.dir/other/y.txt", "y"}}));
}

// A temp file that took a name already used by an entry would destroy that entry's bytes. Here
// a.txt and b.txt are written after entries with such names, so the damage would show in the tree.
TEST(Extract, EntriesNamedLikeTheTempFileKeepTheirBytes) {
  Executable exe;
  exe.entries = {entry("tmp.tmp", "stored temp"), entry("a.txt", "a"),
                 entry("tmp.tmp\\inside.txt", "inside"), entry("TMP1.TMP", "one"),
                 entry("b.txt", "b")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Outcome first = box.run({"game.exe"});
  EXPECT_EQ(first.status, 1) << "the directory tmp.tmp cannot be made beside the file";
  Tree expected = withInput("GAME.EXE", exe.bytes(),
                            {{"GAME.dir/", ""},
                             {"GAME.dir/tmp.tmp", "stored temp"},
                             {"GAME.dir/a.txt", "a"},
                             {"GAME.dir/TMP1.TMP", "one"},
                             {"GAME.dir/b.txt", "b"}});
  EXPECT_EQ(box.tree(), expected);

  // The reverse case: tmp.tmp is now a directory, and c.txt must still be written after it.
  // Nothing blocks the directory this time, so the status is 0.
  Executable asDirectory;
  asDirectory.entries = {entry("tmp.tmp\\inside.txt", "inside"), entry("c.txt", "c")};
  Sandbox other;
  other.write("GAME.EXE", asDirectory.bytes());
  EXPECT_EQ(other.run({"game.exe"}).status, 0);
  EXPECT_EQ(other.tree(), withInput("GAME.EXE", asDirectory.bytes(),
                                    {{"GAME.dir/", ""},
                                     {"GAME.dir/tmp.tmp/", ""},
                                     {"GAME.dir/tmp.tmp/inside.txt", "inside"},
                                     {"GAME.dir/c.txt", "c"}}));
}

TEST(Extract, TheOutputDirectoryBlockedByAFile) {
  Executable exe;
  exe.entries = {entry("a.txt", "a")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  box.write("GAME.dir", "in the way");
  Outcome outcome = box.run({"game.exe"});
  // Without an output directory no entry can be placed, so the run ends with status 2, not with
  // the 1 given when single entries fail.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.out.find("\r\nPath not found in line 0") != std::string::npos) << outcome.out;
}

TEST(Extract, AFullDiskEndsTheRun) {
  if (!kFileLimitsAndTerminals) GTEST_SKIP() << "no file size limit to run under";
  Executable exe;
  exe.entries = {entry("small.txt", "fits"), entry("large.bin", std::string(30000, 'L'))};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  RunOptions limited;
  // A limit on file size makes the write fail without filling a real disk. The 4 bytes of
  // small.txt fit under 20000 and the 30000 of large.bin do not. GAME.EXE, written by the test
  // beforehand, is not held to it.
  limited.fileSizeLimit = 20000;
  Outcome outcome = box.run({"game.exe"}, limited);
  EXPECT_EQ(outcome.status, 2);
  // The entry's own line comes before the error, so the output tells which entry was being written
  // when the space ran out.
  EXPECT_TRUE(outcome.out.ends_with(
      "    30000 large.bin\r\n\r\nDisk full in line 0 of module MORVIK   at address 0402:001B\r\n"))
      << outcome.out;
  EXPECT_EQ(box.tree().at("work/GAME.dir/small.txt"), "fits");
}

TEST(Extract, AFailedRunLeavesNoTempFileNorPartOfANewOneAndKeepsTheOldBytes) {
  if (!kFileLimitsAndTerminals) GTEST_SKIP() << "no file size limit to run under";
  Executable exe;
  exe.entries = {entry("small.txt", "fits"), entry("large.bin", std::string(30000, 'L'))};
  const std::string bytes = exe.bytes();
  Sandbox box;
  box.write("GAME.EXE", bytes);
  RunOptions limited;
  limited.fileSizeLimit = 20000;
  const Tree small =
      withInput("GAME.EXE", bytes, {{"GAME.dir/", ""}, {"GAME.dir/small.txt", "fits"}});
  // The first run makes large.bin new, the second replaces small.txt through the temp file.
  for (const char* run : {"first", "again"}) {
    SCOPED_TRACE(run);
    Outcome outcome = box.run({"game.exe"}, limited);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.out.find("\r\nDisk full in line 0") != std::string::npos) << outcome.out;
    // Both passes must leave the same tree, with no part of large.bin and no temp file under any
    // name.
    EXPECT_EQ(box.tree(), small);
  }

  // Over an existing large.bin the temp file fills up: the old bytes stay.
  box.write("GAME.dir/large.bin", "old bytes");
  EXPECT_EQ(box.run({"game.exe"}, limited).status, 2);
  Tree old = small;
  old["work/GAME.dir/large.bin"] = "old bytes";
  EXPECT_EQ(box.tree(), old);

  // Without the limit the same command succeeds over what the failed runs left, and now the old
  // large.bin is replaced.
  EXPECT_EQ(box.run({"game.exe"}).status, 0);
  Tree full = small;
  full["work/GAME.dir/large.bin"] = std::string(30000, 'L');
  EXPECT_EQ(box.tree(), full);
}

TEST(Extract, AStartDirectoryThatCannotBeListedServesAnUnprivilegedUser) {
  if (!kFileLimitsAndTerminals) GTEST_SKIP() << "no user to switch to on this host";
  const std::string bytes = fixture::sampleGame().bytes();
  Sandbox ordinary, searchOnly;
  ordinary.write("GAME.EXE", bytes);
  // This run in an ordinary directory supplies the tree that the restricted run is compared with
  // at the end.
  ASSERT_EQ(ordinary.run({"GAME.EXE"}).status, 0);

  searchOnly.write("GAME.EXE", bytes);
  // The other user needs search permission on the parent to reach the work directory at all. Mode
  // 0333 on the work directory then allows files to be opened and made by name but refuses a
  // listing.
  fs::permissions(searchOnly.work().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(searchOnly.work(), static_cast<fs::perms>(0333));
  RunOptions unprivileged;
  unprivileged.unprivileged = true;
  Outcome outcome = searchOnly.run({"GAME.EXE"}, unprivileged);
  // Switching users may not be possible where the tests run. That says nothing about the program,
  // so the test is skipped with the reason given.
  if (!outcome.unstarted.empty()) GTEST_SKIP() << outcome.unstarted;
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_EQ(searchOnly.tree(), ordinary.tree());
}

TEST(Extract, DeviceNamesMakeNoFileOnWindows) {
  // On Windows these names open a device; elsewhere they are names like any other.
  Executable exe;
  exe.entries = {entry("NUL", "n"), entry("con.txt", "c"), entry("aux\\x.txt", "a"),
                 entry("fine.txt", "f")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Outcome outcome = box.run({"game.exe"});
#ifdef _WIN32
  const std::string notMade = "          (not written: the file could not be made)";
  // The three entries that could not be made still count, hence 4 bytes in 4 entries. The tree
  // below also shows that no directory aux is left behind.
  EXPECT_EQ(outcome.out,
            report({"        1 NUL", notMade, "        1 con.txt", notMade, "        1 aux\\x.txt",
                    notMade, "        1 fine.txt", summary("00000200", "        4", "        4")}));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(box.tree(),
            withInput("GAME.EXE", exe.bytes(), {{"GAME.dir/", ""}, {"GAME.dir/fine.txt", "f"}}));
#else
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_EQ(box.tree().at("work/GAME.dir/aux/x.txt"), "a");
  EXPECT_EQ(box.tree().at("work/GAME.dir/NUL"), "n");
#endif
}

}  // namespace
}  // namespace morvik
