#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/entry_sink.h"
#include "output/output_tree.h"
#include "output/temp_file.h"

namespace morvik {

/// The distinct directory parts met so far. It has no fixed capacity: every directory part of
/// an input is prepared once; each costs its text and a hash-table node (about 64 bytes
/// beside the text).
class DirectoryRegistry {
 public:
  /// Records `directoryPart`; true when it had not been met before.
  bool add(std::string_view directoryPart);

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_set<std::string, TextHash, std::equal_to<>> parts_;
};

/// Extract mode's output: each directory part is made on its first sighting, and each entry is
/// written where nothing stands at its final name, straight into a file created there, or
/// through the temp file, which then replaces what stands there. Nothing found in the output
/// tree is opened or written through.
///
/// Directories are named as on the file system the game was made on, which ignored letter
/// case: a directory part that differs from one met before (or one already in the output
/// tree) only in letter case (see foldCase) is that directory, under the first spelling.
/// File names are kept as stored.
class Extraction final : public EntrySink {
 public:
  /// With `keepExisting`, an entry whose final name is taken by a file is not written.
  Extraction(OutputTree& out, bool keepExisting) : out_(out), keepExisting_(keepExisting) {}

  void start() override;
  void prepare(std::string_view directoryPart) override;
  WriteFile* open(std::string_view entryName, Placement& why) override;
  Placement finish() override;

 private:
  OutputTree& out_;
  bool keepExisting_;
  bool outputMade_ = false;  // whether the output directory stood as one when the run began
  /// The spelling of `directoryPart` in the output tree.
  std::string spell(std::string_view directoryPart);

  DirectoryRegistry registry_;
  std::unordered_map<std::string, std::string> spellings_;  // folded directory part: spelling
  std::unordered_set<std::string> listed_;  // folded directory parts whose disk names are known
  TempFile temp_;
  std::unique_ptr<WriteFile> direct_;  // the entry's own new file, while it is written
  std::string entryName_;  // the entry going through the temp file, as placed below outputDir
};

}  // namespace morvik
