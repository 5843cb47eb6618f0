// Writes names/case_table.cpp, the capitals that foldCase (case_fold.h) gives, from the simple
// uppercase mapping (field 12) of the Unicode Character Database's UnicodeData.txt: for each
// character of the Basic Multilingual Plane that has one, its one capital, but for the few
// that keptAsItIs below leaves out, each for the reason given there. The target
// morvik_case_table (cmake/case_table.cmake) builds and runs it:
//
//   make_case_table UnicodeData.txt case_table.cpp [UNICODE_VERSION]

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "names/case_table.h"
#include "names/utf8.h"

namespace {

using morvik::kCaseBlockBits;
using morvik::utf8Length;

constexpr std::size_t kBlockSize = std::size_t{1} << kCaseBlockBits;
constexpr std::size_t kBlocks = 0x10000 / kBlockSize;
using Row = std::array<std::uint16_t, kBlockSize>;

// Whether the fold keeps `letter` as it is although Unicode gives it `capital`.
bool keptAsItIs(char32_t letter, char32_t capital) {
  // ASCII is folded by toAsciiUpper (names/ascii.h), before the table is looked at.
  if (letter < 0x80) return true;
  // A letter of two bytes in UTF-8 keeps a capital of two bytes, as case_fold_test holds for
  // every one of them. That leaves out
  // - dotless ı (U+0131) and long ſ (U+017F), whose capitals are ASCII I and S: folded, ı would
  //   be the same as i, which Turkish keeps apart, and ſ the same as s (the tests keep both);
  // - the IPA and Latin Extended-B letters whose capitals Unicode added much later, at U+2C62
  //   and up and at U+A78D and up (ɐ to Ɐ U+2C6F, ɥ to Ɥ U+A78D, ...).
  if (letter < 0x800 && utf8Length(capital) != 2) return true;
  // Armenian (ա to ֆ) is not folded: the tests keep ա as it is, and its alphabet goes as one,
  // rather than ա apart from the letters beside it.
  if (letter >= 0x0561 && letter <= 0x0587) return true;
  return false;
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: make_case_table UnicodeData.txt case_table.cpp [UNICODE_VERSION]\n";
    return 2;
  }
  std::ifstream data(argv[1]);
  if (!data) {
    std::cerr << "make_case_table: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string version = argc == 4 ? std::string(argv[3]) : std::string();

  // Field 0 is the code point and field 12 its simple uppercase mapping, both in hex. The
  // ranges that UnicodeData.txt gives by their first and last lines (CJK, Hangul, private use)
  // hold no letter with a mapping.
  std::map<char32_t, char32_t> capitals;
  std::size_t lineNumber = 0;
  for (std::string line; std::getline(data, line);) {
    ++lineNumber;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    if (fields.size() < 13 || fields[12].empty()) continue;
    const char32_t letter = std::stoul(fields[0], nullptr, 16);
    const char32_t capital = std::stoul(fields[12], nullptr, 16);
    if (letter > 0xFFFF) continue;
    if (capital > 0xFFFF) {
      std::cerr << "make_case_table: line " << lineNumber << ": " << codePoint(letter)
                << " has a capital beyond the Basic Multilingual Plane\n";
      return 1;
    }
    if (letter < 0x80 && !(letter >= 'a' && letter <= 'z' && capital == letter - 0x20)) {
      std::cerr << "make_case_table: " << codePoint(letter) << " is ASCII but not a to z\n";
      return 1;
    }
    if (!keptAsItIs(letter, capital)) capitals[letter] = capital;
  }
  if (capitals.empty()) {
    std::cerr << "make_case_table: " << argv[1] << " holds no uppercase mapping\n";
    return 1;
  }
  // foldCase gives a name one spelling only if a capital is never folded again.
  for (const auto& [letter, capital] : capitals) {
    if (capitals.contains(capital)) {
      std::cerr << "make_case_table: the capital of " << codePoint(letter) << ", "
                << codePoint(capital) << ", has a capital itself\n";
      return 1;
    }
  }

  // Each block of the plane gets a row of what its capitals add to its code points; blocks
  // with the same row share it, and row 0 is the one of blocks with no capital.
  std::vector<Row> rows(1, Row{});
  std::map<Row, std::size_t> rowNumbers{{Row{}, 0}};
  std::array<std::size_t, kBlocks> rowOf{};
  for (std::size_t block = 0; block < kBlocks; ++block) {
    Row row{};
    for (std::size_t i = 0; i < kBlockSize; ++i) {
      auto found = capitals.find(static_cast<char32_t>(block * kBlockSize + i));
      if (found != capitals.end()) {
        row[i] = static_cast<std::uint16_t>(found->second - found->first);
      }
    }
    auto [at, added] = rowNumbers.try_emplace(row, rows.size());
    if (added) rows.push_back(row);
    rowOf[block] = at->second;
  }
  if (rows.size() > 256) {
    std::cerr << "make_case_table: " << rows.size() << " rows do not fit a byte\n";
    return 1;
  }
  const std::size_t bytes = kBlocks + rows.size() * sizeof(Row);

  std::ostringstream out;
  out << "// Generated by tools/make_case_table.cpp from UnicodeData.txt"
      << (version.empty() ? "" : " of Unicode " + version)
      << ": do not edit.\n"
         "// Regenerate with `cmake --build BUILD --target morvik_case_table`.\n"
         "// "
      << capitals.size() << " capitals in " << rows.size() << " rows of " << kBlockSize << ", "
      << bytes
      << " bytes.\n"
         "\n"
         "#include \"names/case_table.h\"\n"
         "\n"
         "namespace morvik {\n"
         "\n"
         "const std::uint8_t kCaseRowOf["
      << kBlocks << "] = {\n";
  constexpr std::size_t kPerLine = 16;
  for (std::size_t block = 0; block < kBlocks; block += kPerLine) {
    bool any = false;
    std::string line = "   ";
    for (std::size_t i = block; i < block + kPerLine; ++i) {
      line += " " + std::to_string(rowOf[i]) + ",";
      any = any || rowOf[i] != 0;
    }
    // Lines of nothing but row 0 are the bulk of the plane: they are written without a comment.
    if (any) {
      line.resize(std::max<std::size_t>(line.size(), 72), ' ');
      line += "  // " + codePoint(static_cast<char32_t>(block * kBlockSize));
    }
    out << line << "\n";
  }
  out << "};\n"
         "\n"
         "const std::uint16_t kCaseDeltas["
      << rows.size() << "][" << kBlockSize << "] = {\n";
  for (std::size_t number = 0; number < rows.size(); ++number) {
    std::string first;
    for (std::size_t block = 0; block < kBlocks && first.empty(); ++block) {
      if (rowOf[block] == number) first = codePoint(static_cast<char32_t>(block * kBlockSize));
    }
    out << "    {  // " << number << ": " << first << (number == 0 ? ", no capitals" : "") << "\n";
    for (std::size_t i = 0; i < kBlockSize; i += 8) {
      out << "       ";
      for (std::size_t j = i; j < i + 8; ++j) out << " " << hex(rows[number][j], 4) << ",";
      out << "\n";
    }
    out << "    },\n";
  }
  out << "};\n"
         "\n"
         "}  // namespace morvik\n";

  std::ofstream table(argv[2], std::ios::binary);
  table << out.str();
  table.close();
  if (!table) {
    std::cerr << "make_case_table: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "make_case_table: " << capitals.size() << " capitals in " << rows.size() << " rows, "
            << bytes << " bytes, written to " << argv[2] << "\n";
  return 0;
}
