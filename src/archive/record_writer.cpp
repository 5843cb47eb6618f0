/*
 * Builds in memory the bytes that stand before a record's data; the caller appends the data
 * itself.
 */
#include "archive/record_writer.h"

#include "archive/layout.h"
#include "names/little_endian.h"

namespace morvik {

std::string lengthField(int32_t length) {
  std::string field;
  little_endian::append32(field, static_cast<uint32_t>(length));
  return field;
}

std::string recordHead(std::string_view storedName, int32_t dataLength) {
  std::string head;
  head.reserve(storedName.size() + kRecordHeads);
  // Counts every byte of the stored name, its terminating byte included: three letters give 4.
  little_endian::append32(head, static_cast<uint32_t>(storedName.size()));
  head += storedName;
  little_endian::append32(head, static_cast<uint32_t>(dataLength));
  return head;
}

}  // namespace morvik
