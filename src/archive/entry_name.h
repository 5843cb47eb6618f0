#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvik {

/// 1-based position of the last `c` in `text`; 0 when there is none.
std::size_t lastPositionOf(std::string_view text, char c);

/// A stored name without its last byte (the compiler's terminating zero).
std::string_view entryNameOf(std::string_view storedName);

/// The text of `entryName` before its last "\"; empty when it holds none.
std::string_view directoryPartOf(std::string_view entryName);

}  // namespace morvik
