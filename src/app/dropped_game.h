#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/input_file.h"

namespace morvik {

/// What a run of a game dropped on the program says last, before its window closes.
inline constexpr std::string_view kCloseWindowPrompt = "Press any key to close this window.";

/// A game dropped on the program's icon: Explorer starts the program in a console window of
/// its own, which closes as the run ends, with the game's full path as its whole command line.
struct DroppedGame {
  std::string path;       // the game, as the command line gives it
  std::string outputDir;  // beside it: its folder, then its name as option mode names a
                          // directory for it (`C:\games\GAME.EXE` gives `C:\games\GAME.dir`)
};

/// Whether the command tail is a game dropped on the program rather than a command typed at a
/// prompt: the console is the program's own (`consoleProcesses` is 1: no prompt shares it),
/// and the tail, blanks trimmed, is one absolute path (`C:\...`, or `\\server\share\...`), in
/// double quotes or bare, blanks inside it included, to something that `isFile` says is a
/// file. None otherwise, and so always at a prompt, where plain mode reads the tail as it
/// did. Asks `isFile` only about such a path. Throws nothing but what `isFile` throws.
std::optional<DroppedGame> droppedGame(unsigned consoleProcesses, std::string_view tail,
                                       const std::function<bool(const std::string&)>& isFile);

/// The code page to offer, before anything is written, for the names of a dropped game, whose
/// person cannot give --charset: the one its stored names read far more likely in than
/// `inUse` (see CharsetGuess). None when the input is not a game with DarkBasic classic data,
/// or the names need no other.
std::optional<std::string> offeredCharset(InputFile& input, std::string_view inUse);
/// The question that offers it: `The names look like cp932 (Japanese). Extract with cp932?
/// [Y/n]`.
std::string charsetQuestion(std::string_view charset);
/// Whether the key pressed to the question takes the offer: any but N.
bool takesOffer(char key);

}  // namespace morvik
