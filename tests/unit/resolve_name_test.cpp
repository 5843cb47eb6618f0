#include "input/resolve_name.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace morvik {
namespace {

TEST(ResolveInputName, DropsOuterQuotesRefusesPathsAndTakesTheNameOnDisk) {
  fakes::MemoryFileSystem files;
  files.files = {{"game.exe", ""}, {"My Game.exe", ""}};
  struct Case {
    std::string_view given;
    std::optional<std::string> input;
  };
  const Case cases[] = {
      {"GAME.EXE", "game.exe"},
      {"\"MY GAME.EXE\"", "My Game.exe"},
      {"MY GAME.EXE", "My Game.exe"},
      {"\"GAME.EXE", "game.exe"},
      {"GAME.EXE\"", "game.exe"},
      {"GA\"ME.EXE", "GA\"ME.EXE"},
      {"\"", ""},
      {"\"\"", ""},
      {"MISSING.EXE", "MISSING.EXE"},
      {"SUB/GAME.EXE", "SUB/GAME.EXE"},
      {"C:GAME.EXE", std::nullopt},
      {"\"..\\GAME.EXE\"", std::nullopt},
      {"DIR\\GAME.EXE", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveInputName(c.given, files), c.input) << c.given;
}

TEST(ResolveInputName, RefusesANameFoundOnDiskThatHoldsAPathOrADrive) {
  for (const char* onDisk : {"..\\evil.exe", "c:evil.exe"}) {
    fakes::MemoryFileSystem files;
    files.files = {{onDisk, ""}};
    EXPECT_EQ(resolveInputName("*.EXE", files), std::nullopt) << onDisk;
  }
}

}  // namespace
}  // namespace morvik
