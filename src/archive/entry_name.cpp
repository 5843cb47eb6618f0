#include "archive/entry_name.h"

namespace morvik {

std::size_t lastPositionOf(std::string_view text, char c) {
  std::size_t at = text.rfind(c);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view entryNameOf(std::string_view storedName) {
  return storedName.substr(0, storedName.empty() ? 0 : storedName.size() - 1);
}

std::string_view directoryPartOf(std::string_view entryName) {
  std::size_t k = lastPositionOf(entryName, '\\');
  return k > 0 ? entryName.substr(0, k - 1) : std::string_view{};
}

}  // namespace morvik
