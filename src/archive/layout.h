#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/input_file.h"

namespace morvik {

// The data the DarkBasic classic compiler appends behind an executable:
//
//   0          executable image (dataStart bytes, not read)
//   dataStart  lead record 1: name is the project folder, "C:\GAMES\X\" and a zero byte
//              lead record 2
//              entry records, back to back
//   L - 8      footer word (never read)
//   L - 4      trailer: dataStart
//
// Every record is: nameLength (int32), name bytes, dataLength (int32), data bytes. Integers are
// 4-byte little-endian two's complement. The format holds no record count.

/// A record's length field, and the two of them that every record has.
inline constexpr int64_t kLengthField = 4;
inline constexpr int64_t kRecordHeads = 2 * kLengthField;
/// The trailer, and the footer word and the trailer together: what follows the last record.
inline constexpr int64_t kTrailer = 4;
inline constexpr int64_t kFileEnd = 8;
/// The longest name a lead record may have.
inline constexpr int32_t kLongestLeadName = 255;
/// The longest stored name, its terminating byte included, that the walk reads back: a name's
/// length is counted in 16 bits, signed.
inline constexpr std::size_t kLongestStoredName = 0x7FFF;
/// The largest length, and the largest size of the whole file, that the format's signed
/// 32-bit fields and offsets hold.
inline constexpr int64_t kLargestLength = 0x7FFFFFFF;

/// The verdict of `validateAppendedData`.
struct Verdict {
  /// What failed: nothing, the trailer (the file is too short to hold one, or it points
  /// outside the file), or a lead record.
  enum class Fault { None, Trailer, LeadRecord };
  Fault fault = Fault::None;
  int32_t dataStart = 0;

  bool accepted() const { return fault == Fault::None; }
};

/// Checks the trailer and the two lead records. When it accepts, the offset stands at the first
/// entry record. A lead record's data length that points outside the file's address range ends
/// the run with "Bad record number".
Verdict validateAppendedData(InputFile& input);

/// True while another entry record is to be read: more than 8 bytes remain before the end.
bool hasMoreEntries(const InputFile& input);

}  // namespace morvik
