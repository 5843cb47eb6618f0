#pragma once

#include <cstdint>

#include "host/failure.h"
#include "host/write_file.h"
#include "names/entry_name.h"

namespace morvik {

/// What became of one entry's data.
enum class Placement {
  Listed,          // list or test mode: read and nothing else
  Written,         // placed under its stored name
  Rewritten,       // placed, over a file that an earlier entry of the run wrote (one name twice)
  Kept,            // an existing file at its name was kept, as asked (--skip-existing)
  Unchanged,       // the file at its name held its bytes already, and was left as it is
  KeptDiffering,   // a file at its name holds other bytes, and was kept (not --overwrite)
  KeptNotRegular,  // what stands at its name is not a regular file, and was kept
  UnsafeName,      // the name may not be placed: read only
  CouldNotBeMade,  // the file could not be made (a directory of its name is in the way, say)
  LinkInTheWay,    // a link stands where a directory of its path should be
  TooLong,         // the name, placed, is longer than the host allows
  NameRefused,     // the file system will not take the name (FAT's, say, beyond ASCII)
};

/// Whether the entry was done as asked: listed, written or kept.
inline bool isDone(Placement placement) {
  return placement == Placement::Listed || placement == Placement::Written ||
         placement == Placement::Rewritten || placement == Placement::Kept ||
         placement == Placement::Unchanged;
}

/// Whether a file of the user's stands at the entry's name, kept against the entry's bytes.
inline bool isKeptBack(Placement placement) {
  return placement == Placement::KeptDiffering || placement == Placement::KeptNotRegular;
}

/// Where an entry's bytes go: a file, or none, with the reason it is not written.
struct Destination {
  WriteFile* file = nullptr;
  Placement placement = Placement::Listed;
};

/// Where extract mode sends the entries. The walk reads; the sink decides where bytes go.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  /// Before the first entry record.
  virtual void start() = 0;
  /// Before each entry's report line: makes what its directory part needs.
  virtual void prepare(const EntryName& name) = 0;
  /// Where the bytes of the entry go; `size` is its stored data length (which may be negative,
  /// for no bytes).
  virtual Destination open(const EntryName& name, int64_t size) = 0;
  /// All the entry's bytes are in the file that `open` gave: places the entry and tells how
  /// that went.
  virtual Placement finish() = 0;
  /// The entry's path below the output directory as it stands there, "\" between parts, once
  /// it was written or kept, or a file was kept back there.
  virtual std::string_view placedPath() const = 0;
  /// Where the entry replaced a file that an earlier entry of the run placed (Rewritten): that
  /// entry's path below the output directory as it stands there; else empty.
  virtual std::string_view replacedPath() const { return {}; }
  /// Names in `failure` what was being made when it came, if the sink knows what it concerns.
  virtual void explain(Failure&) const {}
};

}  // namespace morvik
