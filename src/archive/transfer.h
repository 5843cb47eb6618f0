#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "archive/input_file.h"
#include "output/output_tree.h"

namespace morvik {

/// The chunk sizes of the ladder, largest first.
inline constexpr std::array<int32_t, 5> kChunkSizes = {10000, 1000, 100, 10, 1};

/// How many chunks of each size move `dataLength` bytes: the number of 10000-byte chunks, then
/// the thousands, hundreds, tens and units digits of the rest. A negative length moves nothing.
std::array<int32_t, 5> chunkCounts(int32_t dataLength);

/// The fixed buffers for the chunks below 10000 bytes, one per size. The 10000-byte chunks of
/// an entry move as one run, straight from the input to the temp file.
struct ChunkBuffers {
  std::array<char, 1000> b1000;
  std::array<char, 100> b100;
  std::array<char, 10> b10;
  std::array<char, 1> b1;
};

/// What became of one entry's data.
enum class Transfer {
  Listed,       // list mode: read and nothing else
  Written,      // placed under its stored name
  UnsafeName,   // extract mode, but the name may not be placed: read only
  CopyFailed,   // extract mode, but the copy made no file
};

/// Consumes the entry's `dataLength` bytes from `input`; in extract mode, for a placeable
/// name, writes them through the chunk ladder to the temp file and places the entry. Past the
/// end of the input the chunks carry zero bytes. Otherwise the bytes are stepped over, never
/// past the end of the input. The start directory is current on return.
Transfer copyEntryData(InputFile& input, ChunkBuffers& buffers, OutputTree& out,
                       std::string_view entryName, int32_t dataLength);

}  // namespace morvik
