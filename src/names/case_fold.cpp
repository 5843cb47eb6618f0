#include "names/case_fold.h"

namespace morvik {
namespace {

/// The capital of a letter below U+0800 that folds, or the letter itself.
char32_t capitalOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0xB5) return c;
  if (c == 0xB5) return 0x039C;  // micro sign: its capital is Greek Mu
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x0178;
  if (c >= 0x0100 && c <= 0x017F) {
    // Latin Extended-A alternates capital and small, with the phase shifting at ĸ and ŉ.
    // Ÿ is the capital of ÿ.
    if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x0178 || c == 0x017F) {
      return c;
    }
    bool capitalsOdd = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    bool isOdd = (c & 1) != 0;
    return isOdd != capitalsOdd ? c - 1 : c;
  }
  if (c >= 0x03B1 && c <= 0x03CB) return c == 0x03C2 ? 0x03A3 : c - 0x20;
  switch (c) {
    case 0x03AC: return 0x0386;
    case 0x03AD: return 0x0388;
    case 0x03AE: return 0x0389;
    case 0x03AF: return 0x038A;
    case 0x03CC: return 0x038C;
    case 0x03CD: return 0x038E;
    case 0x03CE: return 0x038F;
    default: break;
  }
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
  return c;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string foldCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      folded += static_cast<char>(capitalOf(lead));
      continue;
    }
    // Every letter that folds, and its capital, is one or two bytes long. A byte C2..DF only
    // ever leads a two-byte sequence, so anything else, valid or not, is copied unchanged.
    if (lead < 0xC2 || lead > 0xDF || at + 1 == utf8.size() ||
        !isContinuation(static_cast<unsigned char>(utf8[at + 1]))) {
      folded += utf8[at];
      continue;
    }
    char32_t c = char32_t{lead & 0x1Fu} << 6 | (static_cast<unsigned char>(utf8[at + 1]) & 0x3Fu);
    char32_t capital = capitalOf(c);
    folded += static_cast<char>(0xC0 | (capital >> 6));
    folded += static_cast<char>(0x80 | (capital & 0x3F));
    ++at;
  }
  return folded;
}

}  // namespace morvik
