#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/output_files.h"
#include "host/standing.h"
#include "host/write_file.h"
#include "names/keyed_hash.h"
#include "names/temp_name.h"
#include "output/output_tree.h"

namespace morvik {

/// The temp file that an entry's bytes go to before the entry takes its final name.
///
/// In the output directory (plain mode, through the copy line) it is named "tmp.tmp", as the
/// DOS tool named it, unless that name is taken, as a file or directory there or as the
/// entry's own name; then the first free name of tmp1.tmp, tmp2.tmp, ... serves, so no stored
/// file is overwritten by a temp file. Each name found taken in a directory is tried once a
/// run, so the search costs constant time per entry on average.
///
/// Beside the final name (option mode) it is named as `tempNameBeside` names it, a name that
/// no user's or game's file takes by chance, so that a run that did not finish leaves files
/// that the next one knows for its own (see isTempNameBeside).
class TempFile {
 public:
  /// Creates the temp file in the output directory, through which the entry `entryName`
  /// replaces what stands at its name. Throws Failure ("Path not found" when the output
  /// directory is missing).
  WriteFile& open(OutputTree& out, std::string_view entryName);
  /// Creates the temp file beside the entry `leaf`, in the directory it goes to (its path below
  /// the output directory as spelt there, "" for the output directory itself): Created, or
  /// what stands in the way of that directory (NoDirectory, LinkInTheWay).
  Standing openBeside(OutputTree& out, std::string_view directory, std::string_view leaf);
  /// Gives `file`, which has no name, a temp name beside the entry `leaf` as `openBeside`
  /// would choose it, so that it can then take the entry's name from what stands there; it is
  /// the temp file from then on, but for `file` and `close`. Created, or what stood in the way.
  Standing nameBeside(OutputTree& out, std::string_view directory, std::string_view leaf,
                      UnnamedFile& file);
  /// The temp file that `open` or `openBeside` made, open for writing.
  WriteFile& file() { return *file_; }
  /// Closes it with all its bytes; it stays until it is moved into place or removed.
  void close();
  /// Its path below the output directory, while it exists.
  const std::string& name() const { return name_; }
  /// It has been moved into place or removed: its name is free again.
  void release() { name_.clear(); }

 private:
  /// Tries the temp names in `directory` ("" for the output directory, else ending in "\"),
  /// each through `make`, which is handed a temp name's path below the start directory and
  /// answers as OutputFiles::createNew: Created once one was taken, else what stood in the way
  /// of the directory.
  template <class Make>
  Standing take(OutputTree& out, const std::string& directory, std::string_view ownName, Make make);
  /// Creates the temp file in `directory` as `take` does.
  Standing create(OutputTree& out, const std::string& directory, std::string_view ownName);
  /// Tries temp names beside `leaf` in `directory` through `make`, as `take` does: Created, or
  /// what stood in the way of the directory. Throws Failure when each name tried was taken.
  template <class Make>
  Standing takeBeside(std::string_view directory, std::string_view leaf, Make make);
  /// The least index from `index` on not found taken in `directory`.
  uint32_t untried(const std::string& directory, uint32_t index);
  void markTaken(const std::string& directory, uint32_t index);

  std::unique_ptr<WriteFile> file_;
  std::string name_;
  // By directory: next[i] == i: index i has not been found taken; otherwise a later index to
  // look at. Only directories where a name was found taken have one.
  std::unordered_map<std::string, std::vector<uint32_t>, KeyedTextHash> next_;
};

}  // namespace morvik
