/*
 * Builds in memory the bytes that stand before a record's data, with one helper setting the byte
 * order of each length field, whatever the host's own.
 */
#include "archive/record_writer.h"

#include "archive/layout.h"

namespace morvik {
namespace {

void putInt32(std::string& bytes, uint32_t value) {
  // Lowest byte first: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

std::string lengthField(int32_t length) {
  std::string field;
  putInt32(field, static_cast<uint32_t>(length));
  return field;
}

std::string recordHead(std::string_view storedName, int32_t dataLength) {
  std::string head;
  head.reserve(storedName.size() + kRecordHeads);
  putInt32(head, static_cast<uint32_t>(storedName.size()));
  head += storedName;
  putInt32(head, static_cast<uint32_t>(dataLength));
  return head;
}

}  // namespace morvik
