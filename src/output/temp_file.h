#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/standing.h"
#include "host/write_file.h"
#include "names/temp_name.h"
#include "output/output_tree.h"

namespace morvik {

/// The temp file that an entry's bytes go to before the entry takes its final name. It is
/// named "tmp.tmp" unless that name is taken, as a file or directory there or as the entry's
/// own name; then the first free name of tmp1.tmp, tmp2.tmp, ... serves, so no stored file
/// is overwritten by a temp file. Each name found taken in a directory is tried once a run,
/// so the search costs constant time per entry on average.
class TempFile {
 public:
  /// Creates the temp file in the output directory, through which the entry `entryName`
  /// replaces what stands at its name. Throws Failure ("Path not found" when the output
  /// directory is missing).
  WriteFile& open(OutputTree& out, std::string_view entryName);
  /// Creates the temp file beside the new entry `leaf`, in the directory it goes to (its path
  /// below the output directory as spelt there, "" for the output directory itself); null
  /// when that directory is not there (any more).
  WriteFile* openBeside(OutputTree& out, std::string_view directory, std::string_view leaf);
  /// Closes it with all its bytes; it stays until it is moved into place or removed.
  void close();
  /// Its path below the output directory, while it exists.
  const std::string& name() const { return name_; }
  /// It has been moved into place or removed: its name is free again.
  void release() { name_.clear(); }

 private:
  /// Tries the temp names in `directory` ("" for the output directory, else ending in "\"):
  /// Created once one was made, else what stood in the way of the directory.
  Standing create(OutputTree& out, const std::string& directory, std::string_view ownName);
  /// The least index from `index` on not found taken in `directory`.
  uint32_t untried(const std::string& directory, uint32_t index);
  void markTaken(const std::string& directory, uint32_t index);

  std::unique_ptr<WriteFile> file_;
  std::string name_;
  // By directory: next[i] == i: index i has not been found taken; otherwise a later index to
  // look at. Only directories where a name was found taken have one.
  std::unordered_map<std::string, std::vector<uint32_t>> next_;
};

}  // namespace morvik
