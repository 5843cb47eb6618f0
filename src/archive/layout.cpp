/*
 * Follows the start offset held in the file's last four bytes and steps through two records there.
 * The input's offset moves along, so a rejected file leaves it wherever the check stopped.
 */
#include "archive/layout.h"

#include <string>

namespace morvik {

Verdict validateAppendedData(InputFile& input) {
  using Fault = Verdict::Fault;
  const int64_t length = input.fileLength();
  // Comes before the seek, whose target would be negative for a file under four bytes.
  if (length < kTrailer || length > kLargestLength) return {Fault::Trailer};

  input.seekTo(length - kTrailer);
  const int32_t dataStart = input.readInt32();
  if (dataStart < 0 || dataStart > length) return {Fault::Trailer};

  input.seekTo(dataStart);
  for (int lead = 1; lead <= 2; ++lead) {
    const int32_t nameLength = input.readInt32();
    if (nameLength < 0 || nameLength > kLongestLeadName) return {Fault::LeadRecord};
    // The range check above makes the narrowing cast lossless.
    const std::string name = input.readText(static_cast<int16_t>(nameLength));
    if (lead == 1 && (name.size() < 3 || name[1] != ':' || name[2] != '\\')) {
      return {Fault::LeadRecord};
    }
    const int32_t dataLength = input.readInt32();
    input.seekTo(input.currentOffset() + dataLength);
  }
  return {Fault::None, dataStart};
}

bool hasMoreEntries(const InputFile& input) {
  // In a file of 100 bytes, offset 91 still leads to a record and offset 92 does not.
  return input.currentOffset() < input.fileLength() - kFileEnd;
}

}  // namespace morvik
