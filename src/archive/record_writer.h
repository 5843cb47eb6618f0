#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvik {

/// A length field: 4 bytes, little-endian.
std::string lengthField(int32_t length);

/// The bytes of a record before its data (see layout.h): the name's length, the name, and the
/// data's length, each length 4 bytes little-endian.
std::string recordHead(std::string_view storedName, int32_t dataLength);

}  // namespace morvik
