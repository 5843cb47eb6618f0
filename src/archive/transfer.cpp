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
  if (place) openTempFile(out, entryName);

  const std::array<std::span<char>, 5> chunks = {buffers.b10000, buffers.b1000, buffers.b100,
                                                 buffers.b10, buffers.b1};
  const std::array<int32_t, 5> counts = chunkCounts(dataLength);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    for (int32_t n = 0; n < counts[i]; ++n) {
      input.readBlock(chunks[i]);
      if (place) appendTempFile(out, chunks[i]);
    }
  }

  if (place) return placeEntry(out, entryName) ? Transfer::Written : Transfer::CopyFailed;
  return out.listOnly ? Transfer::Listed : Transfer::UnsafeName;
}

}  // namespace morvik
