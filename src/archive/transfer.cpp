#include "archive/transfer.h"

#include <span>

#include "output/placeable.h"
#include "output/placement.h"

namespace morvik {

std::array<int32_t, 5> chunkCounts(int32_t dataLength) {
  std::array<int32_t, 5> counts{};
  int32_t rest = dataLength < 0 ? 0 : dataLength;
  for (std::size_t i = 0; i < kChunkSizes.size(); ++i) {
    counts[i] = rest / kChunkSizes[i];
    rest -= counts[i] * kChunkSizes[i];
  }
  return counts;
}

Transfer copyEntryData(InputFile& input, ChunkBuffers& buffers, OutputTree& out,
                       std::string_view entryName, int32_t dataLength) {
  const bool place = !out.listOnly && isPlaceableEntryName(entryName);
  if (!place) {
    // Nothing looks at the bytes: step over them.
    input.skip(dataLength);
    return out.listOnly ? Transfer::Listed : Transfer::UnsafeName;
  }

  openTempFile(out, entryName);
  const std::array<int32_t, 5> counts = chunkCounts(dataLength);
  // The run of 10000-byte chunks moves in one piece, so the host can copy it without passing
  // it through the program; the digits move through their own buffers.
  input.copyBlockTo(tempFile(out), int64_t{counts[0]} * kChunkSizes[0]);
  const std::array<std::span<char>, 4> chunks = {buffers.b1000, buffers.b100, buffers.b10,
                                                 buffers.b1};
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    for (int32_t n = 0; n < counts[i + 1]; ++n) {
      input.readBlock(chunks[i]);
      appendTempFile(out, chunks[i]);
    }
  }
  return placeEntry(out, entryName) ? Transfer::Written : Transfer::CopyFailed;
}

}  // namespace morvik
