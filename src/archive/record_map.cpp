/*
 * Goes through the file from the lead records to the footer and notes where each entry record, its
 * name and its data lie. Records that do not follow each other without a gap right up to the
 * footer give no map, not a partial one. Short names are kept in one string; longer ones are read
 * from the input again when storedName asks, so the input must outlive the map.
 */
#include "archive/record_map.h"

#include <new>

namespace morvik {
namespace {

/// Steps over a lead record from the offset: its data must lie ahead of it, within the file.
bool passLeadRecord(InputFile& input, int64_t footerAt) {
  const int32_t nameLength = input.readInt32();  // 0 to kLongestLeadName, as validation found
  input.skip(nameLength);
  const int32_t dataLength = input.readInt32();
  // The sum is made in 64 bits, so a large length cannot wrap; data may end right at the footer.
  if (dataLength < 0 || input.currentOffset() + dataLength > footerAt) return false;
  input.seekTo(input.currentOffset() + dataLength);
  return true;
}

}  // namespace

std::string_view RecordMap::storedName(const MappedRecord& record) const {
  if (record.nameAt != MappedRecord::kReadBack) {
    return std::string_view(names).substr(record.nameAt, record.nameLength);
  }
  // One buffer serves every name read back, so the next such call overwrites what this view shows.
  readBack_.resize(record.nameLength);
  input->readAt(record.recordOffset + kLengthField, readBack_);
  return readBack_;
}

std::optional<RecordMap> mapRecords(InputFile& input, const Verdict& verdict) {
  RecordMap map;
  map.input = &input;
  map.dataStart = verdict.dataStart;
  map.footerAt = input.fileLength() - kFileEnd;
  map.entriesStart = input.currentOffset();
  // The two lead records once more, for what validation does not ask of them.
  input.seekTo(verdict.dataStart);
  for (int lead = 0; lead < 2; ++lead) {
    if (!passLeadRecord(input, map.footerAt)) return std::nullopt;
  }
  if (input.currentOffset() != map.entriesStart) return std::nullopt;

  RecordReader reader(input, RecordReader::Unreadable::EndsRecords);
  while (std::optional<EntryRecord> record = reader.next()) {
    const std::size_t nameLength = record->storedName.size();
    // A record at 1000 with a 12-byte name must have its data at 1000 + 8 + 12 = 1020.
    if (record->dataLength < 0 || record->missing > 0 || nameLength == 0 ||
        record->dataOffset !=
            record->recordOffset + kRecordHeads + static_cast<int64_t>(nameLength)) {
      return std::nullopt;
    }
    const bool kept = nameLength <= RecordMap::kLongestKept;
    // A position that reached kReadBack would be taken for the mark of a name not kept.
    if (kept && map.names.size() + nameLength >= MappedRecord::kReadBack) throw std::bad_alloc();
    reader.passData(nullptr);
    // The position is the size before the name is appended: with 30 bytes kept so far, it starts
    // at 30.
    map.records.push_back({record->recordOffset, record->dataLength,
                           kept ? static_cast<uint32_t>(map.names.size()) : MappedRecord::kReadBack,
                           static_cast<uint16_t>(nameLength)});
    if (kept) map.names += record->storedName;
  }
  if (reader.unreadableAt() || input.currentOffset() != map.footerAt) return std::nullopt;
  return map;
}

}  // namespace morvik
