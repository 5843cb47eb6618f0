#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_table.h"
#include "output/comparing_file.h"
#include "output/directory_index.h"
#include "output/entry_sink.h"
#include "output/gathering_write_file.h"
#include "output/output_tree.h"
#include "output/temp_file.h"

namespace morvik {

/// Extract mode's output: each directory part is made on its first sighting, and each entry's
/// bytes go to a file that takes the entry's name once complete. No file is seen under its
/// final name before it is complete, and nothing found in the output tree is opened or written
/// through.
///
/// Plain mode places files as the DOS tool did: it looks at the final name first. Where
/// something stands there, the temp file (see TempFile) is made in the output directory and
/// replaces it through the copy line. Where nothing does, the entry is written as option mode
/// writes a new file.
///
/// Option mode does not look: the link at the final name refuses to replace, and only when
/// something stands there does the file take the name from it, by way of a temp name beside
/// it. An entry of up to kUnnamedLargest bytes goes to a file without a name where the host
/// makes them (see UnnamedFile), which needs no temp name unless it replaces something; a
/// longer one, or one on a host without them, goes to a temp file beside its final name,
/// which takes the name once complete, only while nothing stands there. With
/// --skip-existing, option mode looks first too, so that a file kept costs no data.
///
/// Option mode keeps what a user made: in a directory that stood before the run, the final
/// name is looked at first, and a regular file of the entry's length there is compared with
/// the entry's bytes as they go by, and left as it is when they are alike; anything else that
/// stands there is kept, unread, and told (see Existing). In a directory that the run made,
/// nothing but the run's own files can stand, and nothing is looked at.
///
/// Directories are named as on the file system the game was made on, which ignored letter
/// case: a directory part that differs from one met before (or one already in the output
/// tree) only in letter case (see foldCase) is that directory, under the first spelling.
/// File names are kept as stored.
///
/// Some file systems take two names for one file: those that ignore letter case (FAT, exFAT,
/// NTFS as Windows has it, casefolded ext4 folders), and FAT's, which drops a trailing dot
/// besides. The first file placed in a directory tells whether its file system there does so:
/// its name with the letter case of its ASCII letters turned is looked up once. Where it
/// does, the identity of each file placed there is kept, and its name, letter case aside, for
/// a file system that numbers a file anew for each name it is asked by; a name that turns out to be
/// taken is looked at for whose file stands there: one that an earlier entry of the run placed
/// is replaced, as for a name written twice, and told so, naming that entry. Elsewhere nothing
/// more is looked at.
class Extraction final : public EntrySink {
 public:
  /// The longest entry written to a file without a name. A longer one's temp
  /// file can be seen growing beside its final name, and its name costs it two calls, nothing
  /// against its data.
  static constexpr int64_t kUnnamedLargest = int64_t{1} << 20;

  /// What becomes of what stands at an entry's final name when the run began: a file an
  /// earlier entry of the run wrote is replaced in every case.
  enum class Existing {
    Compare,  // option mode: left as it is when it holds the entry's bytes, else kept
    Replace,  // replaced (plain mode, --overwrite)
    Keep,     // kept without being read (--skip-existing)
  };

  Extraction(OutputTree& out, Existing existing) : out_(out), existing_(existing) {}

  void start() override;
  void prepare(const EntryName& name) override;
  Destination open(const EntryName& name, int64_t size) override;
  Placement finish() override;

  std::string_view placedPath() const override { return placed_; }
  std::string_view replacedPath() const override { return replaced_; }
  /// A failure of the output side names the output directory, or the directories of the entry
  /// being prepared or the entry's file in it.
  void explain(Failure& failure) const override;

 private:
  OutputTree& out_;
  Existing existing_;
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
  /// What becomes of an entry whose file could not be made, as `standing` tells. Throws
  /// Failure when the output directory is missing, as no entry can be written then.
  Placement notMade(Standing standing) const;
  /// Where the entry's bytes go when `found` stands at its name, of an entry of `size` bytes.
  Destination compareWith(ExistingFile found, int64_t size);
  /// The open entry's file name as the host compares names, and whether an entry of the run
  /// was written there.
  std::string writtenName() const;
  bool writtenEarlier() const;
  /// Whether what stands at the open entry's final name `target` is a file that an earlier
  /// entry of the run placed, where the directory's file system takes two names for one (see
  /// above): if so, that entry's path is kept in `replaced_`. `id` is its identity when known.
  bool placedEarlier(const std::string& target, std::optional<FileId> id = std::nullopt);
  /// After the open entry was placed: asks its directory's file system whether it takes two
  /// names for one, the first time that can be asked there, and keeps the file's identity
  /// where it does. `id` is its identity when known.
  void notePlaced(std::optional<FileId> id);
  /// Moves the complete file into place.
  Placement place();
  /// The same, from a temp file beside the final name.
  Placement placeFromBeside();
  /// The same, from a file without a name.
  Placement placeUnnamed();
  /// Moves the complete file at the temp name `from` over what stands at `to` but a
  /// directory: Written, or why not, `from` staying.
  Placement replace(const std::string& from, const std::string& to);
  /// The entry's final name, from the current directory.
  std::string finalPath() const;
  /// The entry's directory below the output directory, as spelt there, and its file's name.
  std::string_view placedDirectory() const;
  std::string_view placedLeaf() const;
  /// The names of the directories below `id` on disk, once a run; the temp files that an
  /// earlier run left there are removed on the way.
  void list(DirectoryIndex::Id id);

  DirectoryIndex index_;
  Spelt spelt_;  // the directory part spelt last; the empty one names the top
  DirectoryIndex::Id placedIn_ = DirectoryIndex::kTop;  // the open entry's directory
  TempFile temp_;
  /// How the open entry's file was made.
  enum class Way {
    ThroughOutput,  // a temp file in the output directory, moved by the copy line
    Beside,         // a temp file beside the final name
    Unnamed,        // a file without a name in the final name's directory
    Compared,       // none: compared with the file that stands at the final name
  } way_ = Way::Beside;
  ComparingFile compared_;
  UnnamedFile* unnamed_ = nullptr;                // the open entry's, while it is one
  std::unique_ptr<GatheringWriteFile> gathered_;  // what the walk writes to it
  std::string placed_;        // the entry's path below the output directory, as spelt there
  std::size_t leafSize_ = 0;  // of which its file's own name takes the last bytes
  std::string making_;        // the entry's directories or its file, "\" between parts; else empty
  // The files written or found unchanged so far, each by its directory and its name as the
  // host compares names.
  NameTable written_;
  // Where the file system takes two names for one: the identity of each file placed there
  // (below 0, as 16 bytes) and its name folded (below its directory + 1), each to the index in
  // `placedAs_` of the path of the last entry placed under it.
  NameTable identities_;
  std::vector<std::string> placedAs_;
  std::string replaced_;  // the earlier entry's path, where the open entry replaced its file
};

}  // namespace morvik
