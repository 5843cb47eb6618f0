#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvik {

/// A stored name without its last byte (the compiler's terminating zero).
std::string_view entryNameOf(std::string_view storedName);

/// The text of `entryName` before its last "\"; empty when it holds none.
std::string_view directoryPartOf(std::string_view entryName);

}  // namespace morvik
