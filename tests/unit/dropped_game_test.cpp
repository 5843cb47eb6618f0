#include "app/dropped_game.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/driver.h"
#include "fakes.h"
#include "fixture.h"
#include "host/host.h"
#include "sandbox.h"

namespace morvik {
namespace {

TEST(DroppedGame, IsOneAbsolutePathToAFileInAConsoleOfTheProgramsOwn) {
  const std::set<std::string> files = {R"(C:\games\My Long Game Name.exe)",
                                       R"(C:\GAME.EXE)",
                                       R"(\\server\share\GAME.EXE)",
                                       R"(d:/games/game.exe)",
                                       R"(C:\games\GAME)",
                                       R"(C:\a.exe)",
                                       R"(C:\b.exe)"};
  struct Case {
    unsigned processes;
    std::string_view tail;
    std::optional<std::string> outputDir;  // none when the tail is no dropped game
    std::vector<std::string> asked;        // what isFile is asked about
  };
  const Case cases[] = {
      // As Explorer writes it: quoted when the name holds a blank, perhaps bare otherwise.
      {1,
       R"( "C:\games\My Long Game Name.exe")",
       R"(C:\games\My Long Game Name.dir)",
       {R"(C:\games\My Long Game Name.exe)"}},
      {1,
       R"(C:\games\My Long Game Name.exe)",
       R"(C:\games\My Long Game Name.dir)",
       {R"(C:\games\My Long Game Name.exe)"}},
      {1, " \t\"C:\\GAME.EXE\" \t", R"(C:\GAME.dir)", {R"(C:\GAME.EXE)"}},
      {1,
       R"(\\server\share\GAME.EXE)",
       R"(\\server\share\GAME.dir)",
       {R"(\\server\share\GAME.EXE)"}},
      {1, R"("d:/games/game.exe")", "d:/games/game.dir", {"d:/games/game.exe"}},
      {1, R"(C:\games\GAME)", R"(C:\games\GAME.dir)", {R"(C:\games\GAME)"}},
      // At a prompt, or with no window to keep open, the tail is plain mode's.
      {2, R"("C:\games\My Long Game Name.exe")", std::nullopt, {}},
      {3, R"(C:\GAME.EXE)", std::nullopt, {}},
      {0, R"(C:\GAME.EXE)", std::nullopt, {}},
      // Not one absolute path: nothing is asked of the disk.
      {1, "", std::nullopt, {}},
      {1, "GAME.EXE", std::nullopt, {}},
      {1, R"(C:GAME.EXE)", std::nullopt, {}},
      {1, R"(\GAME.EXE)", std::nullopt, {}},
      {1, R"("C:\a.exe" "C:\b.exe")", std::nullopt, {}},
      {1, R"(C:\games\say "hi".exe)", std::nullopt, {}},
      {1, R"(-L C:\GAME.EXE)", std::nullopt, {}},
      {1, R"(--list C:\GAME.EXE)", std::nullopt, {}},
      // No such file: several dropped bare, or one that is gone.
      {1, R"(C:\a.exe C:\b.exe)", std::nullopt, {R"(C:\a.exe C:\b.exe)"}},
      {1, R"("C:\games\gone.exe")", std::nullopt, {R"(C:\games\gone.exe)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processes) + " [" + std::string(c.tail) + "]");
    std::vector<std::string> asked;
    const auto isFile = [&](const std::string& path) {
      asked.push_back(path);
      return files.contains(path);
    };
    const std::optional<DroppedGame> game = droppedGame(c.processes, c.tail, isFile);
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(game.has_value(), c.outputDir.has_value());
    if (!game) continue;
    EXPECT_EQ(game->path, c.asked.front());
    EXPECT_EQ(game->outputDir, *c.outputDir);
  }
}

// Names in cp932: サウンド\効果音.wav, 画像\背景.bmp, ステージ表示能力02.dat.
fixture::Executable japaneseGame() {
  fixture::Executable game;
  game.entries = {
      fixture::entry("\x83\x54\x83\x45\x83\x93\x83\x68\\\x8c\xf8\x89\xca\x89\xb9.wav", "1"),
      fixture::entry("\x89\xe6\x91\x9c\\\x94\x77\x8c\x69.bmp", "2"),
      fixture::entry("\x83\x58\x83\x65\x81\x5b\x83\x57\x95\x5c\x8e\xa6\x94\x5c\x97\xcd"
                     "02.dat",
                     "3"),
  };
  return game;
}

TEST(DroppedGame, IsOfferedTheCodePageItsNamesLookLikeBeforeAnythingIsWritten) {
  const auto offered = [](const std::string& bytes, std::string_view inUse) {
    InputFile input(std::make_unique<fakes::MemoryFile>(bytes));
    return offeredCharset(input, inUse);
  };
  EXPECT_EQ(offered(japaneseGame().bytes(), "windows-1252"), "cp932");
  EXPECT_EQ(offered(japaneseGame().bytes(), "cp932"), std::nullopt);  // read right already
  EXPECT_EQ(offered(fixture::sampleGame().bytes(), "windows-1252"), std::nullopt);  // ASCII
  EXPECT_EQ(offered("not a game at all", "windows-1252"), std::nullopt);

  EXPECT_EQ(charsetQuestion("cp932"),
            "The names look like cp932 (Japanese). Extract with cp932? [Y/n]");
  EXPECT_EQ(charsetQuestion("windows-1251"),
            "The names look like windows-1251 (Cyrillic). Extract with windows-1251? [Y/n]");
  for (const char key : {'y', 'Y', '\r', ' ', '\0'}) EXPECT_TRUE(takesOffer(key)) << int{key};
  for (const char key : {'n', 'N'}) EXPECT_FALSE(takesOffer(key));
}

#ifdef _WIN32
struct Ran {
  ExitStatus status;
  fakes::StringConsole console;
};

/// One run on this machine's host but for a console that keeps what it is told and says how
/// many processes share its window; the command tail is `tail`, as Windows hands it over.
Ran runWith(unsigned processes, const std::string& tail, char key = 'x') {
  const std::unique_ptr<RealHost> real = realHost();
  const Host& host = real->host();
  Ran ran{kCompleted, {}};
  ran.console.processes = processes;
  ran.console.key = key;
  ran.status = runMorvik(
      Invocation{tail, std::nullopt},
      Host{ran.console, host.files, host.outputFiles, host.steps, host.traits, host.spelling});
  return ran;
}
#endif

TEST(DroppedGame, IsExtractedBesideItselfAndItsWindowWaitsForAKey) {
#ifndef _WIN32
  GTEST_SKIP() << "a POSIX terminal is never a window of the program's own";
#else
  using namespace sandbox;
  const std::string prompt = std::string(kCloseWindowPrompt) + "\n";
  Sandbox box;
  fs::create_directory(box.work() / "My Games");
  box.write("My Games/My Long Game Name.exe", fixture::sampleGame().bytes());
  const fs::path game = box.work() / "My Games" / "My Long Game Name.exe";
  const fs::path dir = box.work() / "My Games" / "My Long Game Name.dir";
  const std::string tail = " \"" + game.string() + "\"";

  // At a prompt the command line is plain mode's, which takes no path.
  Ran typed = runWith(2, tail);
  EXPECT_EQ(typed.status, kTrouble);
  EXPECT_NE(typed.console.text.find("Do not use drive letter or path in file name:"),
            std::string::npos)
      << typed.console.text;
  EXPECT_EQ(typed.console.keyWaits, 0);
  EXPECT_FALSE(fs::exists(dir));

  Ran dropped = runWith(1, tail);
  EXPECT_EQ(dropped.status, kCompleted) << dropped.console.errors;
  EXPECT_EQ(dropped.console.text.find("MORVIK 1.0"), std::string::npos) << "option mode's report";
  EXPECT_NE(dropped.console.text.find("       39 readme.txt\r\n"), std::string::npos)
      << dropped.console.text;
  EXPECT_EQ(dropped.console.errors, prompt);
  EXPECT_EQ(dropped.console.keyWaits, 1);
  EXPECT_EQ(readFile(dir / "readme.txt"), fixture::sampleGame().entries.back().data);

  // A folder that cannot be made is told with its path and the host's cause, and the window
  // waits all the same.
  fs::remove_all(dir);
  box.write("My Games/My Long Game Name.dir", "a file in the way");
  Ran blocked = runWith(1, tail);
  EXPECT_EQ(blocked.status, kTrouble);
  const std::string& said = blocked.console.errors;
  EXPECT_TRUE(said.starts_with("morvik: " + dir.string() + ": ")) << said;
  EXPECT_GT(said.size(), ("morvik: " + dir.string() + ": \n" + prompt).size()) << said;
  EXPECT_TRUE(said.ends_with("\n" + prompt)) << said;
  EXPECT_EQ(blocked.console.keyWaits, 1);

  // A game whose names look like another code page asks first, and takes the answer.
  fs::remove(dir);
  box.write("My Games/My Long Game Name.exe", japaneseGame().bytes());
  const std::string question = "The names look like cp932 (Japanese). Extract with cp932? [Y/n]\n";
  Ran taken = runWith(1, tail, 'y');
  EXPECT_EQ(taken.status, kCompleted) << taken.console.errors;
  EXPECT_EQ(taken.console.errors, question + prompt);
  EXPECT_EQ(taken.console.keyWaits, 2);
  EXPECT_TRUE(fs::exists(dir / fs::path(u8"画像") / fs::path(u8"背景.bmp")));
  fs::remove_all(dir);
  Ran declined = runWith(1, tail, 'n');
  EXPECT_EQ(declined.status, kCompleted) << declined.console.errors;
  EXPECT_TRUE(declined.console.errors.starts_with(question)) << declined.console.errors;
  EXPECT_NE(declined.console.errors.find("try --charset cp932 --output-dir "), std::string::npos)
      << declined.console.errors;
  EXPECT_FALSE(fs::exists(dir / fs::path(u8"画像")));
#endif
}

}  // namespace
}  // namespace morvik
