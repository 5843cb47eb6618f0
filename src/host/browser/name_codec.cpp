// The code pages of the WebAssembly build. Its iconv (musl's) reads Windows-1255 and
// Windows-1258 without composing a letter and the combining mark after it into one character,
// as the native build's glibc does, and writes none of the East Asian code pages nor CP874.
// Those seven are read here from tables of glibc's own (code_page_tables.py), so that names
// read as the native program on Linux reads them.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "code_page_tables.h"
#include "host/code_page_converter.h"

namespace morvik {

// name_codec_posix.cpp, compiled under this name for this build.
std::unique_ptr<CodePageDecoder> openIconvDecoder(unsigned codePage);

namespace {

namespace tables = code_page_tables;

/// A code page of single bytes and pairs, read and written by its table. A character read
/// alone takes one byte or a pair; read as part of a whole name, it may compose with the
/// combining mark after it, as the table says.
class TableDecoder final : public CodePageDecoder {
 public:
  explicit TableDecoder(const tables::Table& table) : table_(table) {
    leadIndex_.fill(-1);
    for (std::size_t i = 0; i < table.leadCount; ++i)
      leadIndex_[table.leads[i]] = static_cast<int>(i);
    // A character is written as the first bytes that read as it, unless the table says else.
    for (unsigned byte = 0; byte < 256; ++byte) {
      const uint32_t point = table.single[byte];
      if (point != tables::kNone && point != tables::kLead) {
        written_.emplace(point, std::string(1, static_cast<char>(byte)));
      }
    }
    for (std::size_t i = 0; i < table.leadCount; ++i) {
      for (unsigned trail = 0; trail < 256; ++trail) {
        const uint16_t point = table.pairs[i * 256 + trail];
        if (point != 0) {
          written_.emplace(
              point, std::string{static_cast<char>(table.leads[i]), static_cast<char>(trail)});
        }
      }
    }
  }

  void reset() override {}

  Character front(std::string_view bytes) override {
    Character c = read(bytes);
    if (c.length == 0) return {};
    const std::optional<std::string> back = encode(c.codePoint);
    c.spelledBack = back && *back == bytes.substr(0, c.length);
    return c;
  }

  std::optional<std::string> encode(char32_t c) override {
    const tables::Unlike* end = table_.unlike + table_.unlikeCount;
    const tables::Unlike* found = std::lower_bound(
        table_.unlike, end, c,
        [](const tables::Unlike& u, char32_t point) { return u.codePoint < point; });
    if (found != end && found->codePoint == c) {
      if (found->length == tables::kUnwritten) return std::nullopt;
      std::string bytes;
      for (int at = found->length - 1; at >= 0; --at) {
        bytes += static_cast<char>((found->bytes >> (8 * at)) & 0xFF);
      }
      return bytes;
    }
    const auto at = written_.find(c);
    if (at == written_.end()) return std::nullopt;
    return at->second;
  }

  bool decodeWhole(std::string_view bytes, std::u32string& codePoints) override {
    // Each character is held back until the next shows whether the two compose; the whole
    // must write back as the bytes it was read from, as glibc's reading and writing of the
    // whole do.
    codePoints.clear();
    bool composed = false;
    std::string spelled;
    for (std::string_view rest = bytes; !rest.empty();) {
      const Character c = read(rest);
      if (c.length == 0) return false;
      rest.remove_prefix(c.length);
      const std::optional<char32_t> made =
          codePoints.empty() ? std::nullopt : composition(codePoints.back(), c.codePoint, composed);
      composed = made.has_value();
      if (made) {
        codePoints.back() = *made;
      } else {
        codePoints.push_back(c.codePoint);
      }
    }
    for (const char32_t c : codePoints) {
      const std::optional<std::string> back = encode(c);
      if (!back) return false;
      spelled += *back;
    }
    return spelled == bytes;
  }

 private:
  /// The character that `bytes` begin with, by the tables alone (length 0 for none), not yet
  /// known to be spelt back.
  Character read(std::string_view bytes) const {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const uint32_t point = table_.single[first];
    if (point == tables::kNone) return {};
    if (point != tables::kLead) return {1, point, false};
    if (bytes.size() < 2) return {};
    const int lead = leadIndex_[first];
    const char32_t pair =
        table_.pairs[static_cast<std::size_t>(lead) * 256 + static_cast<unsigned char>(bytes[1])];
    if (pair == 0) return {};
    return {2, pair, false};
  }

  /// What `first` and `second` read as together, where they compose.
  std::optional<char32_t> composition(char32_t first, char32_t second, bool afterComposed) const {
    const tables::Composed* end = table_.composed + table_.composedCount;
    const auto key = [](const tables::Composed& c) {
      return std::tuple(c.first, c.second, c.afterComposed);
    };
    const tables::Composed* found = std::lower_bound(
        table_.composed, end, tables::Composed{first, second, afterComposed, 0},
        [&](const tables::Composed& a, const tables::Composed& b) { return key(a) < key(b); });
    if (found == end || key(*found) != std::tuple(first, second, afterComposed)) {
      return std::nullopt;
    }
    return found->made;
  }

  const tables::Table& table_;
  std::array<int, 256> leadIndex_;
  std::unordered_map<char32_t, std::string> written_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> openCodePageDecoder(unsigned codePage) {
  for (std::size_t i = 0; i < tables::kTableCount; ++i) {
    if (tables::kTables[i].codePage == codePage)
      return std::make_unique<TableDecoder>(tables::kTables[i]);
  }
  return openIconvDecoder(codePage);
}

}  // namespace morvik
