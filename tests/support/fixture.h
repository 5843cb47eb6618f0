#pragma once

// Builds executables with appended data the way the DarkBasic classic compiler lays them out,
// with every field under the test's control.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvik::fixture {

/// One record: name and data, with lengths that may lie.
struct Record {
  std::string name;
  std::string data;
  std::optional<int32_t> nameLength;  // default: name.size()
  std::optional<int32_t> dataLength;  // default: data.size()
};

/// A stored entry as the compiler writes it: the name followed by its terminating zero byte.
Record entry(std::string name, std::string data);

/// A record as it is stored: name length, name, data length, data.
std::string recordBytes(const Record& record);

/// A small executable image, "MZ" header and all.
std::string executableImage();

struct Executable {
  std::string image = executableImage();
  Record lead1 = {std::string("C:\\GAMES\\MYGAME\\\0", 16), std::string(12, '\x01'), {}, {}};
  Record lead2 = {std::string("MYGAME.EXE\0", 11), std::string(), {}, {}};
  std::vector<Record> entries;
  std::string footer = std::string(4, '\0');
  std::optional<int32_t> trailer;    // default: where lead record 1 starts
  std::optional<std::size_t> cutTo;  // truncate the whole file to this many bytes

  /// The file's bytes.
  std::string bytes() const;
  /// Where lead record 1 starts.
  int32_t dataStart() const { return static_cast<int32_t>(image.size()); }
};

/// Little-endian 4-byte integer.
std::string int32Bytes(int32_t value);

/// Every byte value 0 to 255, then the same in reverse: line ends, 26 and 0 among them.
std::string everyByte();

/// `prefix` followed by the digits of `n` ("f" and 12 give "f12"), built by appending, which
/// GCC 12 does not misread as "f" + std::to_string(n) (-Wrestrict).
std::string numbered(std::string_view prefix, int64_t n);

/// The bundled sample: a small game with media in sub-folders, a text file and an empty file.
Executable sampleGame();

}  // namespace morvik::fixture
