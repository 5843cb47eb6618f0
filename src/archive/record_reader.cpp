/*
 * Takes the records off the input one by one. A call to next reads both length fields and the name
 * and leaves the offset at the data. Then passData or readData must run once, moving on by the
 * dataLength_ kept from that call, or the next record would be read out of the data.
 */
#include "archive/record_reader.h"

#include <algorithm>

#include "archive/layout.h"
#include "host/failure.h"

namespace morvik {

std::optional<EntryRecord> RecordReader::next() {
  if (!hasMoreEntries(input_)) {
    input_.checkUnchanged();
    return std::nullopt;
  }
  EntryRecord record;
  const int64_t recordAt = input_.currentOffset();
  const int32_t nameLength = input_.readInt32();
  // 0x00010005 counts as 5, 0x00008000 as -32768.
  const auto nameCount = static_cast<int16_t>(static_cast<uint16_t>(nameLength & 0xFFFF));
  if (nameCount <= 0 && stopAtUnreadable_) {
    unreadableAt_ = recordAt;
    return std::nullopt;
  }
  record.recordOffset = recordAt;
  record.storedName = input_.readText(nameCount);
  if (record.storedName.empty()) throw Failure(ErrorNumber::IllegalFunctionCall, Site::NameText);
  record.dataLength = dataLength_ = input_.readInt32();
  record.dataOffset = input_.currentOffset();
  // Data at 100 with length 50 in a file of 120 bytes: 30 are missing. A negative length counts as
  // 0 here only.
  record.missing = std::max<int64_t>(
      0, record.dataOffset + std::max(record.dataLength, 0) - input_.fileLength());
  return record;
}

void RecordReader::passData(WriteFile* destination) {
  if (destination != nullptr) {
    input_.copyBlockTo(*destination, dataLength_);
  } else {
    input_.skip(dataLength_);  // nothing looks at the bytes
  }
}

std::optional<int64_t> RecordReader::readData() {
  const int64_t start = input_.currentOffset();
  const std::optional<int64_t> badAt = input_.readOver(dataLength_);
  // Past a byte that cannot be read, the next record is where the data length says.
  if (badAt) input_.skip(start + dataLength_ - input_.currentOffset());
  return badAt;
}

}  // namespace morvik
