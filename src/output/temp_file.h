#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "output/output_tree.h"

namespace morvik {

/// The temp file's first name, the one the DOS tool always used.
inline constexpr std::string_view kTempName = "tmp.tmp";

/// The temp file through which an entry replaces what stands at its final name. It lives in
/// the output directory, named "tmp.tmp" unless that name is taken, as a file or directory
/// there or as the entry's own name; then the first free name of tmp1.tmp, tmp2.tmp, ...
/// serves, so no stored file is overwritten by a temp file. Each name found taken is tried
/// once a run, so the search costs constant time per entry on average.
class TempFile {
 public:
  /// Creates the temp file for the entry `entryName`. Throws Failure ("Path not found" when
  /// the output directory is missing).
  WriteFile& open(OutputTree& out, std::string_view entryName);
  /// Closes it with all its bytes; it stays until it is moved into place or removed.
  void close();
  /// Its name inside the output directory, while it exists.
  const std::string& name() const { return name_; }
  /// It has been moved into place or removed: its name is free again.
  void release() { name_.clear(); }

 private:
  /// The least index from `index` on not found taken.
  uint32_t untried(uint32_t index);
  void markTaken(uint32_t index);

  std::unique_ptr<WriteFile> file_;
  std::string name_;
  // next_[i] == i: index i has not been found taken; otherwise a later index to look at.
  std::vector<uint32_t> next_;
};

}  // namespace morvik
