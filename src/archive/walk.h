#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "archive/input_file.h"
#include "archive/transfer.h"
#include "host/console.h"
#include "output/output_tree.h"

namespace morvik {

/// The distinct directory parts met so far, numbered from 1 in order of first sighting. It has
/// no fixed capacity: every directory part of an input is prepared once.
class DirectoryRegistry {
 public:
  /// The position of `directoryPart`, or 0 when it has not been met.
  std::size_t findDirectory(std::string_view directoryPart) const;
  /// Records a directory part not met before.
  void add(std::string directoryPart);

 private:
  // Looks texts up as they are, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> positions_;
};

/// The walk's totals, for the summary and the exit status.
struct WalkTotals {
  int64_t entryCount = 0;  // every record started, shown as it is however large
  int32_t totalBytes = 0;  // sum of the data lengths, wrapping as a 32-bit count
  int64_t notWritten = 0;  // extract mode: entries that were not written
};

/// Reads every entry record from the current offset, writes one entry line per entry, has each
/// entry's directory prepared on its first sighting and its data moved, then writes the summary.
WalkTotals walkEntries(InputFile& input, int32_t dataStart, OutputTree& out,
                       ChunkBuffers& buffers, Console& console);

}  // namespace morvik
