#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/input_file.h"
#include "host/file_system.h"

namespace morvik {

/// One entry record as the file holds it (see layout.h).
struct EntryRecord {
  std::string storedName;  // the name field's bytes, the compiler's terminating byte included
  int32_t dataLength = 0;
  int64_t dataOffset = 0;  // where the data starts in the file
  int64_t missing = 0;     // bytes of the data that lie past the end of the file

  /// The entry's name: the stored name without its last byte, the compiler's terminating zero.
  std::string_view name() const {
    return std::string_view(storedName).substr(0, storedName.empty() ? 0 : storedName.size() - 1);
  }
};

/// Reads the entry records one at a time, from the input's offset on, strictly forward. After
/// each record its data is stepped over or copied, and then the next record follows from
/// wherever the data left the offset. It knows nothing of what becomes of the entries.
class RecordReader {
 public:
  explicit RecordReader(InputFile& input) : input_(input) {}

  /// The next record, while more than 8 bytes remain before the end; none after the last.
  /// Names are counted in 16 bits: the low half of the length field, signed. A count that
  /// reads as negative or zero ends the run with "Illegal function call": such a name has no
  /// last byte to drop.
  std::optional<EntryRecord> next();
  /// Steps over the data of the record `next` gave, or moves it to `destination` exactly as
  /// stored, zero bytes where the file ends first. Then the input must be as it was opened:
  /// otherwise the run ends (see InputFile).
  void passData(WriteFile* destination);

 private:
  InputFile& input_;
  int32_t dataLength_ = 0;
};

}  // namespace morvik
