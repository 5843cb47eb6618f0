#pragma once

#include <cstdint>

#include "archive/entry_sink.h"
#include "archive/input_file.h"
#include "archive/report.h"

namespace morvik {

/// The walk's totals, for the summary and the exit status.
struct WalkTotals {
  int64_t entryCount = 0;  // every record started, shown as it is however large
  int32_t totalBytes = 0;  // sum of the data lengths, wrapping as a 32-bit count
  int64_t notWritten = 0;  // extract mode: entries that were not written, kept ones aside
  int64_t cutShort = 0;    // entries whose data runs past the end of the file

  /// 1 when an entry was cut short or not written, else 0.
  int exitStatus() const { return notWritten > 0 || cutShort > 0 ? 1 : 0; }
};

/// Reads every entry record from the current offset and reports each, then the summary.
/// With a `sink` (extract mode) each entry's directory part is prepared before its report line
/// and its data goes where the sink says; without one (list mode) the data is stepped over and
/// nothing is kept per directory.
WalkTotals walkEntries(InputFile& input, int32_t dataStart, EntrySink* sink, Report& report);

}  // namespace morvik
