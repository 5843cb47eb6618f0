#pragma once

#include <cstdint>
#include <string_view>

#include "repack/repacked.h"
#include "repack/tree_match.h"

namespace morvik {

/// Why a repack writes nothing, found before anything is made.
enum class RepackRefusal {
  NotDarkBasic,   // the input holds no data appended by DarkBasic
  NotWellFormed,  // its entry records do not end where its footer begins
  TreeMismatch,   // the tree does not look like the input's extraction, as `match` tells
  FileTooLarge,   // a file of the tree, `size` bytes, is longer than an entry's data can be
  GameTooLarge,   // the new file would be `size` bytes, more than the format addresses
};

/// A repack refused, and what it concerns: `path` is the input, the tree, the file of the
/// tree or the new file, as the user names it.
struct RepackRefused {
  RepackRefusal why = RepackRefusal::NotDarkBasic;
  std::string_view path = {};
  int64_t size = 0;      // FileTooLarge and GameTooLarge
  TreeMatch match = {};  // TreeMismatch
};

/// Why extraction writes no file for an entry, whatever the tree holds: so a file missing
/// there was never deleted.
enum class Unwritten {
  None,              // it writes one where the entry's name places it
  UnsafeName,        // a name it does not place
  TooLong,           // longer than the host allows, below the tree
  FileAndDirectory,  // a file where an earlier entry has a directory, or the other way round
  Refused,           // a name the host makes no file of
};

/// Why a file of the tree is told of and not added.
enum class NotAdded {
  Unspelt,           // the system's code page cannot spell its name
  NotRegular,        // not a regular file
  Unfinished,        // a temp file that an extraction left when it did not finish
  Input,             // the input itself
  Output,            // the file --output names
  NotPlaced,         // extraction would not place it where it stands
  NotInCharset,      // the name cannot be written in the code page
  TooLong,           // the stored name would be longer than its count reads back
  SameName,          // another entry's name but for letter case
  FileAndDirectory,  // a file where another entry has a directory, or the other way round
};

/// One entry of the new file, or one of the input taken out.
struct RepackedEntry {
  std::string_view stored;  // the entry name's exact bytes, the terminating byte dropped
  std::string_view name;    // the name as the host spells it: decoded text, or `stored`
  int32_t size = 0;         // the data length
  int64_t dataOffset = 0;   // where the entry's data starts, in the new file or the input
  /// For data that came from or was compared with a file of the tree, that file's path as the
  /// user names it (the tree as given, the host's separator, the path below it); for an entry
  /// taken out, the file that still stands for it in the tree, if one does; else empty.
  std::string_view path = {};
};

/// What a repack made, below its entries.
struct RepackSummary {
  int32_t dataStart = 0;
  int32_t totalBytes = 0;        // the sum of the data lengths, wrapping as a 32-bit count
  int64_t entryCount = 0;        // the entries of the new file
  int64_t removed = -1;          // with a removal or pruning, the entries taken out; else -1
  int64_t keptNoFile = 0;        // entries kept as they found no file in the tree, but when pruning
  bool dryRun = false;           // nothing was written
  std::string_view output = {};  // the new file written; none in a dry run
};

/// What a repack tells as it goes, in this order: a refusal and nothing else; or the files
/// not pruned and the files left out, then each entry of the new file in its order there,
/// with the entries taken out in theirs, and the summary. A failure ends it through an
/// exception instead. The words belong to whoever reports.
class RepackReport {
 public:
  virtual ~RepackReport() = default;
  virtual void refused(const RepackRefused& refused) = 0;
  /// An entry finds no file in the tree and is kept all the same, although pruning, as
  /// extraction never writes its file; `name` as the host spells it.
  virtual void notPruned(std::string_view name, Unwritten why) = 0;
  /// A file of the tree, at `path` as the user names it, is not added.
  virtual void leftOut(std::string_view path, NotAdded why) = 0;
  virtual void repacked(const RepackedEntry& entry, Repacked what, KeptBecause why) = 0;
  virtual void summary(const RepackSummary& summary) = 0;
};

}  // namespace morvik
