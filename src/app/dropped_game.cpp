#include "app/dropped_game.h"

#include "names/ascii.h"
#include "output/output_dir.h"

namespace morvik {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isDriveLetter(char c) { return toAsciiUpper(c) >= 'A' && toAsciiUpper(c) <= 'Z'; }

/// The one path that the tail is, as Explorer writes it: quoted when it holds a blank, else
/// perhaps bare; empty when the tail is anything else (several paths, a quote inside one).
std::string_view onePath(std::string_view tail) {
  while (!tail.empty() && isBlank(tail.front())) tail.remove_prefix(1);
  while (!tail.empty() && isBlank(tail.back())) tail.remove_suffix(1);
  if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"') {
    tail = tail.substr(1, tail.size() - 2);
  }
  if (tail.find('"') != std::string_view::npos) return {};
  return tail;
}

/// A path from a drive's root (`C:\`) or a network share's (`\\server\share\`), which names
/// the same file from whatever directory the program starts in.
bool isAbsolute(std::string_view path) {
  if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
    return true;
  }
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]);
}

}  // namespace

std::optional<DroppedGame> droppedGame(unsigned consoleProcesses, std::string_view tail,
                                       const std::function<bool(const std::string&)>& isFile) {
  if (consoleProcesses != 1) return std::nullopt;
  const std::string path(onePath(tail));
  if (!isAbsolute(path) || !isFile(path)) return std::nullopt;
  const std::size_t folder = path.find_last_of("\\/") + 1;
  DroppedGame game{path, path.substr(0, folder)};
  game.outputDir += outputDirFor(path);
  return game;
}

}  // namespace morvik
