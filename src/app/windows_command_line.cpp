/*
 * Takes one argument per turn of the outer loop. The inner loop first counts a run of backslashes,
 * since their meaning depends on whether a quote follows, and then takes at most one further
 * character or quote pair.
 */
#include "app/windows_command_line.h"

namespace morvik {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandTail(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    while (at < tail.size() && isBlank(tail[at])) ++at;
    if (at == tail.size()) return words;

    std::string word;
    bool quoting = false;
    // A quote left open makes the argument run to the end of the tail, blanks included.
    while (at < tail.size() && (quoting || !isBlank(tail[at]))) {
      std::size_t backslashes = 0;
      while (at < tail.size() && tail[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < tail.size() && tail[at] == '"') {
        // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one left over makes
        // the quote literal.
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else if (quoting && at + 1 < tail.size() && tail[at + 1] == '"') {
          word += '"';  // a doubled quote inside quotes; quoting goes on
          ++at;
        } else {
          quoting = !quoting;
        }
        ++at;
      } else {
        word.append(backslashes, '\\');
        // The run may have stopped at a blank, which outside quotes must end the word, not join
        // it.
        if (at < tail.size() && (quoting || !isBlank(tail[at]))) word += tail[at++];
      }
    }
    words.push_back(std::move(word));
  }
}

}  // namespace morvik
