/*
 * Checks that the parser of command lines and the functions that build them are inverses. Each
 * built line is parsed again and its kind and names compared with what went in. Lines that stray
 * from those few shapes must parse to nothing, so a caller can tell them apart.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

using Kind = CommandLine::Kind;

TEST(ParseCommandLine, ReadsBackEveryLineTheProgramBuilds) {
  // The last name holds `\nul" md "` itself, so its make-directory line holds that text three
  // times. A parser that split at the first one would read a wrong name.
  for (std::string name : {"GAME.dir", "level one", "a\"b.dir", "nul", "x\\nul\" md \"y"}) {
    auto md = parseCommandLine(makeDirectoryLine(name));
    ASSERT_TRUE(md) << name;
    EXPECT_EQ(md->kind, Kind::MakeDirectory);
    EXPECT_EQ(md->name, name);
    auto cd = parseCommandLine(changeDirectoryLine(name));
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->name, name);
    auto enter = parseCommandLine(enterOutputLine(name + ".dir"));
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->kind, Kind::ChangeDirectory);
    EXPECT_EQ(enter->name, name + ".dir");
    auto copy = parseCommandLine(copyLine("tmp.tmp", name));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->kind, Kind::Copy);
    EXPECT_EQ(copy->source, "tmp.tmp");
    EXPECT_EQ(copy->name, name);
  }
  EXPECT_EQ(parseCommandLine(parentLine())->kind, Kind::Parent);
  EXPECT_EQ(parseCommandLine("cd MY GAME.dir")->name, "MY GAME.dir");
}

TEST(ParseCommandLine, RefusesEveryOtherLine) {
  // Near misses matter here: the tested and the made directory differ, a name or source is empty,
  // or the copy lacks `>nul`.
  for (std::string_view line : {"", "dir", "del *.*", "cd ", "cd \"\"", "md \"x\"",
                                "if not exist \"a\\nul\" md \"b\"", "if not exist \"\\nul\" md \"\"",
                                "copy/b tmp.tmp \"x\"", "copy/b  \"x\">nul", "copy tmp.tmp \"x\">nul",
                                "if not exist \"a\\nul\" rd \"a\""}) {
    EXPECT_EQ(parseCommandLine(line), std::nullopt) << line;
  }
}

}  // namespace
}  // namespace morvik
