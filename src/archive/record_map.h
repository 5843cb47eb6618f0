#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/record_reader.h"

namespace morvik {

/// One entry record of a well-formed input: 24 bytes, its name aside.
struct MappedRecord {
  /// `nameAt` of a name that is not kept, but read back from the input when asked for.
  static constexpr uint32_t kReadBack = UINT32_MAX;

  int64_t recordOffset = 0;  // where the record starts in the file: its name length
  int32_t dataLength = 0;
  uint32_t nameAt = 0;      // its stored name in RecordMap::names, or kReadBack
  uint16_t nameLength = 0;  // the name field's bytes, the compiler's terminating byte included

  /// Where its data starts: behind the two length fields and the name.
  int64_t dataOffset() const { return recordOffset + kRecordHeads + nameLength; }
  /// Where the record after it starts.
  int64_t end() const { return dataOffset() + dataLength; }
};

/// Where everything stands in a well-formed input, for writing it anew: the program and the
/// two lead records before `entriesStart`, the entry records back to back from there, and the
/// footer word and the trailer after the last of them.
///
/// A name of up to kLongestKept bytes is kept; a longer one is read back from the input each
/// time it is asked for, so that what the map holds does not grow with the length of names.
struct RecordMap {
  static constexpr std::size_t kLongestKept = 256;

  int32_t dataStart = 0;
  int64_t entriesStart = 0;  // the first entry record
  int64_t footerAt = 0;      // the footer word: 8 bytes before the end
  std::deque<MappedRecord> records;
  std::string names;           // the stored names kept, one after the other
  InputFile* input = nullptr;  // where names not kept are read back from

  /// The record's name field, its terminating byte included: good until the next name read
  /// back. Throws a Failure when the input can no longer be read, or has changed.
  std::string_view storedName(const MappedRecord& record) const;
  /// The entry's name: the stored name without its last byte.
  std::string_view name(const MappedRecord& record) const {
    return storedName(record).substr(0, record.nameLength - 1);
  }

 private:
  mutable std::string readBack_;
};

/// Reads every record of an input that `validateAppendedData` accepted, from where it left the
/// offset, and maps them. None unless the input is well-formed: lead records whose data lies
/// ahead of them, every entry record readable, no data length negative, no data past the end
/// of the file, and the last record ending exactly where the footer word begins.
std::optional<RecordMap> mapRecords(InputFile& input, const Verdict& verdict);

}  // namespace morvik
