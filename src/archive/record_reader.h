#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/input_file.h"
#include "host/write_file.h"

namespace morvik {

/// One entry record as the file holds it (see layout.h).
struct EntryRecord {
  std::string storedName;    // the name field's bytes, the compiler's terminating byte included
  int64_t recordOffset = 0;  // where the record starts in the file: its name length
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
  /// What a record that cannot be read ends (see `next`).
  enum class Unreadable { EndsRun, EndsRecords };

  explicit RecordReader(InputFile& input, Unreadable unreadable = Unreadable::EndsRun)
      : input_(input), stopAtUnreadable_(unreadable == Unreadable::EndsRecords) {}

  /// The next record, while more than 8 bytes remain before the end; none after the last, once
  /// the input is found as it was opened (see InputFile).
  /// Names are counted in 16 bits: the low half of the length field, signed. A count that
  /// reads as negative or zero ends the run with "Illegal function call": such a name has no
  /// last byte to drop, and nothing after it can be found. Stopping at unreadable records,
  /// the records end there instead, and `unreadableAt` tells where.
  std::optional<EntryRecord> next();
  /// Steps over the data of the record `next` gave, or moves it to `destination` exactly as
  /// stored, zero bytes where the file ends first; a negative length moves nothing. Each read
  /// of the input must find it as it was opened: otherwise the run ends (see InputFile), before
  /// the entry is placed.
  ///
  /// The stored format moves data in a ladder of chunks (runs of 10000 bytes, then the
  /// thousands, hundreds, tens and units digits of the rest, each through a buffer of its
  /// size). That ladder yields exactly the entry's bytes in order, so they move here as one
  /// block, which the host may copy without passing it through the program.
  void passData(WriteFile* destination);
  /// Reads the data of the record `next` gave and keeps none of it: the offset of the first
  /// byte that could not be read, or none. Each read must find the input as it was opened.
  std::optional<int64_t> readData();
  /// The offset of the record that could not be read, once the records stopped at one.
  std::optional<int64_t> unreadableAt() const { return unreadableAt_; }

 private:
  InputFile& input_;
  bool stopAtUnreadable_;
  int32_t dataLength_ = 0;
  std::optional<int64_t> unreadableAt_;
};

}  // namespace morvik
