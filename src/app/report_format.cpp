/*
 * Builds the pieces of text that a report is made of: number fields, hexadecimal, paths and
 * one-line messages. The functions share no state, and each returns a new string without a line
 * end.
 */
#include "app/report_format.h"

#include <algorithm>
#include <array>

#include "app/texts.h"
#include "host/host.h"

namespace morvik {

std::string countField(int64_t value) {
  std::string digits = std::to_string(value);
  // The minus sign counts as a character: 999999999 fills the field, while 1000000000 gives
  // "%1000000000" and -123456789 gives "%-123456789". Returning here also keeps the subtraction
  // below from wrapping.
  if (digits.size() > 9) return "%" + digits;
  return std::string(9 - digits.size(), ' ') + digits;
}

std::string hexAddress(uint32_t value) {
  static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                   '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string text(8, '0');
  // Fills from the last digit backwards, taking the low four bits each time: 0x1A2B gives
  // "00001A2B".
  for (int i = 7; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xFF could shift to a negative
    // index.
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::string hostPath(std::string_view name, char separator) {
  std::string path(name);
  // Only "\" is replaced: "mod\a.txt" with "/" gives "mod/a.txt", and a "/" already in the name
  // stays.
  if (separator != '\\') std::replace(path.begin(), path.end(), '\\', separator);
  return path;
}

std::string noMatchLine(std::string_view option, std::string_view pattern) {
  std::string line = "morvik: ";
  line.append(option).append(" '").append(pattern).append("' matched no entry");
  return line;
}

std::string staysInTreeNote(std::string_view path) {
  std::string note(path);
  note += " stays in the tree and comes back as new unless deleted";
  return note;
}

std::string charsetHintLine(std::string_view charset, std::string_view outputDir) {
  std::string line = "morvik: the names look like ";
  line.append(charset).append("; try --charset ").append(charset);
  // Without a directory the line ends after the charset; with one it goes on as in "--charset
  // cp932 --output-dir GAME.cp932".
  if (!outputDir.empty()) line.append(" --output-dir ").append(outputDir);
  return line;
}

std::string troubleLine(std::string_view path, std::string_view cause) {
  // Only the path goes through visibleName; the cause is added as it is.
  std::string line = "morvik: " + visibleName(path) + ": ";
  line += cause;
  return line;
}

// `amount` is a byte count for CutShort and an offset for ReadError; the other texts ignore it.
std::string problemText(Problem problem, int64_t amount) {
  switch (problem) {
    case Problem::CutShort: return "cut short: " + std::to_string(amount) + " bytes missing";
    case Problem::NotPlaceable: return "the name would not be placed";
    case Problem::SameName: return "an earlier entry has the same name";
    case Problem::FileAndDirectory: return "the name is a file and a directory";
    case Problem::TooLong: return "the name is too long for this system";
    case Problem::NegativeLength: return "the data length is negative";
    case Problem::ReadError: return "the data cannot be read at offset " + std::to_string(amount);
  }
  return {};
}

std::string unreadableText(int64_t offset) {
  return "the record at offset " + std::to_string(offset) +
         " cannot be read, nor the rest of the file";
}

}  // namespace morvik
