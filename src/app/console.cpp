#include "app/console.h"

#include "names/utf8.h"

namespace morvik {

std::size_t Console::widthOf(std::string_view item) const {
  if (!utf8_) return item.size();
  std::size_t characters = 0;
  for (std::size_t at = 0; at < item.size(); at += utf8At(item, at).length) ++characters;
  return characters;
}

void Console::put(std::string_view item) {
  if (!columns_) return device_.write(item);
  const std::size_t width = widthOf(item);
  if (column_ > 0 && column_ + width > kWidth) endLine();
  device_.write(item);
  // A text longer than the rest of the line wraps on the screen; what stays on the last
  // screen line is what the next item has to fit behind.
  column_ = (column_ + width) % kWidth;
}

void Console::endLine() {
  device_.write(lineEnd_);
  column_ = 0;
}

}  // namespace morvik
