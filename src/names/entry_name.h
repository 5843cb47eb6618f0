#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "names/name_codec.h"

namespace morvik {

/// A stretch of an entry name in both spellings: the bytes it takes as stored, and the text
/// that the host is given for them.
struct NamePiece {
  std::string_view stored;
  std::string_view text;
};

/// An entry's name as the archive stores it and as the host spells it, decoded once and split
/// once at its "\" separators, so that each part is known in both spellings: the text is what
/// is matched, reported and placed, the stored bytes are what the DOS command line's limit
/// counts. Pieces point into the name, which therefore stays where it was made.
class EntryName {
 public:
  /// `stored` is the name without the compiler's terminating byte. Without a codec the stored
  /// bytes serve as the text.
  EntryName(std::string_view stored, const NameCodec* codec);
  EntryName(const EntryName&) = delete;
  EntryName& operator=(const EntryName&) = delete;

  std::string_view stored() const { return stored_; }
  std::string_view text() const { return text_; }
  /// The parts between the separators, front to back; at least one, which may be empty.
  const std::vector<NamePiece>& parts() const { return parts_; }
  /// Everything before the last separator; empty in both spellings when there is none.
  NamePiece directory() const;
  /// The part after the last separator: the file's own name.
  NamePiece leaf() const { return parts_.back(); }

 private:
  std::string stored_;
  std::string text_;
  std::vector<NamePiece> parts_;
};

}  // namespace morvik
