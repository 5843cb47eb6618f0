#pragma once

#include <cstdint>

#include "app/report.h"
#include "archive/input_file.h"
#include "archive/record_reader.h"
#include "archive/selection.h"
#include "names/name_codec.h"
#include "output/entry_sink.h"

namespace morvik {

/// What a walk does besides reading.
struct WalkSettings {
  /// Extract mode: each entry's directory part is prepared before its report line and its
  /// data goes where the sink says. Without one (list and test mode) the data is stepped over
  /// and nothing is kept per directory.
  EntrySink* sink = nullptr;
  /// The entries taken; the others are read past, neither reported nor counted.
  Selection* selection = nullptr;
  /// Turns stored names into the host's own: the walk selects, reports and places the decoded
  /// text. Without one, the stored bytes serve as they are.
  const NameCodec* codec = nullptr;
  /// Test mode: the data of every entry is read, and a part that cannot be read is a problem.
  bool readData = false;
  /// A record that cannot be read ends the run through the failure report, or is reported as
  /// such, ending the records but not the run (option mode).
  RecordReader::Unreadable unreadable = RecordReader::Unreadable::EndsRun;
};

/// Reads every entry record from the current offset and reports each, then the summary. A
/// Failure on the way names the entry it happened in, and what the sink was making.
void walkEntries(InputFile& input, int32_t dataStart, const WalkSettings& settings, Report& report);

}  // namespace morvik
