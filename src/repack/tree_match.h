#pragma once

#include <cstdint>
#include <string_view>

namespace morvik {

/// How an edited tree met the entries of its input, before anything is written. A tree whose
/// names were decoded in one code page and are looked for in another misses the entries whose
/// names hold letters beyond ASCII, and shows their files as new ones: a game written from it
/// would hold none of its edits. ASCII names read the same in every code page.
struct TreeMatch {
  int64_t withData = 0;     // entries that take their file (no pattern leaves them out, none
                            // removes them), that have data, and whose file extraction writes:
                            // a name it places, not too long, one the system makes a file of
  int64_t noFile = 0;       // of those, the entries that find nothing in the tree
  int64_t beyondAscii = 0;  // of those with data, the entries whose stored names hold a
                            // byte from 0x80 up
  int64_t beyondAsciiNoFile = 0;  // of those, the entries that find nothing in the tree
  int64_t newBeyondAscii = 0;     // files of the tree that no entry names and the patterns
                                  // take, added or not, whose names hold a character beyond
                                  // ASCII
};

/// What a tree looks like beside its input.
enum class TreeVerdict {
  Extracted,      // the input's extraction, edited or partial: written
  NoneFound,      // no entry with data finds its file: not the extracted tree at all
  OtherCodePage,  // more than half of the entries with names beyond ASCII find no file, and
                  // the tree holds a new file whose name goes beyond ASCII
};

/// Whether a name holds a byte from 0x80 up: one that a code page reads its own way.
constexpr bool beyondAscii(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

/// Whether a repack is refused for a tree that does not look like its input's extraction, and
/// why. A tree that lacks files but holds none with names beyond ASCII that no entry names is
/// a partial one, and is written; so is a game with no entry with data. Where no entry finds
/// its file and one of them has a name in ASCII, which reads the same in every code page, the
/// tree is not the extraction, whatever code page it was read in.
constexpr TreeVerdict treeVerdict(const TreeMatch& match) {
  const bool otherCodePage = match.newBeyondAscii > 0 &&
                             match.beyondAsciiNoFile > match.beyondAscii - match.beyondAsciiNoFile;
  const bool noneFound = match.withData > 0 && match.noFile == match.withData;
  if (noneFound && (!otherCodePage || match.withData > match.beyondAscii)) {
    return TreeVerdict::NoneFound;
  }
  return otherCodePage ? TreeVerdict::OtherCodePage : TreeVerdict::Extracted;
}

}  // namespace morvik
