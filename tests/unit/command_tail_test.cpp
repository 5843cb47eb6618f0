#include "app/command_tail.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(CommandTail, SelectsModeAndName) {
  struct Case {
    std::string_view raw;
    bool listOnly;
    std::string_view name;
  };
  const Case cases[] = {
      {"", false, ""},
      {"    ", false, ""},
      {"game.exe", false, "GAME.EXE"},
      {"  game.exe  ", false, "GAME.EXE"},
      {"-l game.exe", true, "GAME.EXE"},
      {"-L     game.exe ", true, "GAME.EXE"},
      {"-L", false, "-L"},   // too short to be the switch
      {"-L ", false, "-L"},  // trimmed before the switch is looked for
      {"-Lgame.exe", false, "-LGAME.EXE"},
      {"\tgame.exe", false, "\tGAME.EXE"},  // only blanks are skipped
      {"my game.exe", false, "MY GAME.EXE"},
      {"game.exe\rjunk", false, "GAME.EXE"},
      {std::string_view("game\0.exe", 9), false, "GAME"},
      {"\"\xe4t.exe\"", false, "\"\xe4T.EXE\""},  // only a to z change case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.raw));
    const Request request = readCommandTail(c.raw);
    EXPECT_TRUE(request.plain);
    EXPECT_EQ(request.mode() == Mode::List, c.listOnly);
    // The DOS tool replaced what stood at an entry's name.
    if (const ExtractRequest* extract = request.as<ExtractRequest>()) {
      EXPECT_EQ(extract->existing, Extraction::Existing::Replace);
    }
    EXPECT_EQ(request.inputs, (std::vector<std::string>{std::string(c.name)}));
  }
}

TEST(CommandTail, ANameThatLooksLikeOptions) {
  const std::pair<std::string_view, bool> cases[] = {
      {"-X", true},          {"--LIST GAME.EXE", true}, {"GAME.EXE --LIST", true}, {"/?", true},
      {"GAME.EXE /?", true}, {"GAME.EXE", false},       {"MY--GAME.EXE", false},   {"/?X", false},
      {"A - B.EXE", false},
  };
  for (const auto& [name, looks] : cases) {
    EXPECT_EQ(looksLikeOptions(name), looks) << name;
  }
}

}  // namespace
}  // namespace morvik
