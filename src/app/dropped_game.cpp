#include "app/dropped_game.h"

#include "archive/layout.h"
#include "archive/record_reader.h"
#include "names/ascii.h"
#include "names/charset_guess.h"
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

std::optional<std::string> offeredCharset(InputFile& input, std::string_view inUse) {
  if (!validateAppendedData(input).accepted()) return std::nullopt;
  CharsetGuess guess;
  RecordReader records(input, RecordReader::Unreadable::EndsRecords);
  while (std::optional<EntryRecord> record = records.next()) {
    guess.add(record->name());
    records.passData(nullptr);
  }
  const std::optional<std::string_view> hint = guess.hint(inUse);
  if (!hint) return std::nullopt;
  return std::string(*hint);
}

std::string charsetQuestion(std::string_view charset) {
  std::string question = "The names look like ";
  question.append(charset).append(" (").append(charsetLanguage(charset)).append("). ");
  return question.append("Extract with ").append(charset).append("? [Y/n]");
}

bool takesOffer(char key) { return key != 'n' && key != 'N'; }

}  // namespace morvik
