/*
 * Decodes a stored name once and cuts both spellings in step at the separators the codec reports,
 * keeping the parts as views into the object's own strings.
 */
#include "names/entry_name.h"

namespace morvik {

EntryName::EntryName(std::string_view stored, const NameCodec* codec) : stored_(stored) {
  static const std::unique_ptr<NameCodec> kRaw = makeNameCodec(0, nullptr);
  NameCodec::Decoded decoded = (codec != nullptr ? codec : kRaw.get())->decodeName(stored);
  text_ = std::move(decoded.text);
  const std::string_view storedName = stored_, text = text_;
  std::size_t storedFrom = 0, textFrom = 0;
  parts_.reserve(decoded.separators.size() + 1);
  // The two offsets can differ: after a single two-byte cp932 kana the separator is at 2 in the
  // stored bytes but at 3 in the UTF-8 text.
  for (const auto& [storedAt, textAt] : decoded.separators) {
    parts_.push_back({storedName.substr(storedFrom, storedAt - storedFrom),
                      text.substr(textFrom, textAt - textFrom)});
    storedFrom = storedAt + 1;
    textFrom = textAt + 1;
  }
  parts_.push_back({storedName.substr(storedFrom), text.substr(textFrom)});
}

NamePiece EntryName::directory() const {
  const NamePiece leaf = parts_.back();
  if (parts_.size() == 1) return {};
  // The extra 1 drops the separator: for `a\b.txt`, 7 - 5 - 1 leaves `a`.
  return {std::string_view(stored_).substr(0, stored_.size() - leaf.stored.size() - 1),
          std::string_view(text_).substr(0, text_.size() - leaf.text.size() - 1)};
}

}  // namespace morvik
