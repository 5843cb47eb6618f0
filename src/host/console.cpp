#include "host/console.h"

namespace morvik {

void Console::put(std::string_view item) {
  if (column_ > 0 && column_ + item.size() > kWidth) endLine();
  device_.write(item);
  // A text longer than the rest of the line wraps on the screen; what stays on the last
  // screen line is what the next item has to fit behind.
  column_ = (column_ + item.size()) % kWidth;
}

void Console::endLine() {
  device_.write(lineEnd_);
  column_ = 0;
}

}  // namespace morvik
