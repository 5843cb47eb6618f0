#pragma once

#include <string_view>

#include "archive/report.h"
#include "host/file_system.h"

namespace morvik {

/// Where extract mode sends the entries. The walk reads; the sink decides where bytes go.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  /// Before the first entry record.
  virtual void start() = 0;
  /// Before each entry's report line, with its directory part.
  virtual void prepare(std::string_view directoryPart) = 0;
  /// Where the bytes of the entry `entryName` go; null when it is not written, with `why`
  /// set to the reason.
  virtual WriteFile* open(std::string_view entryName, Placement& why) = 0;
  /// All the entry's bytes are in the file that `open` gave: places the entry and tells how
  /// that went.
  virtual Placement finish() = 0;
};

}  // namespace morvik
