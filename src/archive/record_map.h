#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/record_reader.h"

namespace morvik {

/// Where everything stands in a well-formed input, for writing it anew: the program and the
/// two lead records before `entriesStart`, the entry records back to back from there, and the
/// footer word and the trailer after the last of them.
struct RecordMap {
  int32_t dataStart = 0;
  int64_t entriesStart = 0;  // the first entry record
  int64_t footerAt = 0;      // the footer word: 8 bytes before the end
  std::vector<EntryRecord> records;
};

/// Reads every record of an input that `validateAppendedData` accepted, from where it left the
/// offset, and maps them. None unless the input is well-formed: lead records whose data lies
/// ahead of them, every entry record readable, no data length negative, no data past the end
/// of the file, and the last record ending exactly where the footer word begins.
std::optional<RecordMap> mapRecords(InputFile& input, const Verdict& verdict);

}  // namespace morvik
