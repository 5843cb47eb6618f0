#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_table.h"
#include "output/directory_index.h"
#include "output/entry_sink.h"
#include "output/output_tree.h"
#include "output/temp_file.h"

namespace morvik {

/// Extract mode's output: each directory part is made on its first sighting, and each entry's
/// bytes go to a temp file. Where nothing stands at the entry's final name, the temp file is
/// made beside it and takes the name once complete, only while nothing stands there; where
/// something does, the temp file is made in the output directory and replaces it through
/// the copy line. No file is seen under its final name before it is complete, and nothing
/// found in the output tree is opened or written through.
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
  void prepare(const EntryName& name) override;
  Destination open(const EntryName& name) override;
  Placement finish() override;

  /// What is being made, below the output directory as spelt there: the directories of the
  /// entry being prepared, or the entry's file; empty between entries.
  std::string_view making() const { return making_; }
  std::string_view placedPath() const override { return placed_; }

 private:
  OutputTree& out_;
  bool keepExisting_;
  bool outputMade_ = false;  // whether the output directory stood as one when the run began
  /// A directory part, and the directory it names in the output tree, spelt as it is there.
  struct Spelt {
    std::string part;  // as the entry gives it
    std::string path;  // below the output directory, as spelt there
    DirectoryIndex::Id id = DirectoryIndex::kTop;
  };
  /// The directory that the name's directory part names; the last one asked for is kept, as
  /// the entries of one directory mostly come one after another.
  const Spelt& directoryOf(const EntryName& name);
  /// Its path below the output directory, as spelt there.
  std::string pathOf(DirectoryIndex::Id id) const;
  /// Moves the complete temp file into place.
  Placement place();
  /// The names of the directories below `id` on disk, once a run.
  void list(DirectoryIndex::Id id);

  DirectoryIndex index_;
  Spelt spelt_;            // the directory part spelt last; the empty one names the top
  DirectoryIndex::Id placedIn_ = DirectoryIndex::kTop;  // the open entry's directory
  TempFile temp_;
  bool beside_ = false;    // the temp file stands beside the entry's final name
  std::string placed_;     // the entry's path below the output directory, as spelt there
  std::size_t leafSize_ = 0;  // of which its file's own name takes the last bytes
  std::string making_;
  // The files written so far, each by its directory and its name as the host compares names.
  NameTable written_;
};

}  // namespace morvik
