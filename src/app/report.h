#pragma once

#include <cstdint>
#include <string_view>

#include "host/failure.h"
#include "output/entry_sink.h"
#include "repack/repacked.h"

namespace morvik {

/// One entry as the report shows it.
struct ReportedEntry {
  std::string_view stored;  // the entry name's exact bytes, the terminating byte dropped
  std::string_view name;    // the name as the host spells it: decoded text, or `stored`
  int32_t size = 0;         // the stored data length
  int64_t dataOffset = 0;   // where the entry's data starts in the file
  /// Once written or kept, or where a file of the user's was kept back, its path below the
  /// output directory as it stands on disk, "\" between parts; else empty.
  std::string_view path = {};
  /// Where it replaced a file that an earlier entry of the run placed (Placement::Rewritten):
  /// that entry's path, as `path` gives one; the same as `path` for a name written twice.
  std::string_view replaced = {};
};

/// A problem that test mode finds in a file.
enum class Problem {
  CutShort,          // the data runs past the end of the file, by `amount` bytes
  NotPlaceable,      // the stored name would not be placed
  SameName,          // an earlier entry has the same name
  FileAndDirectory,  // the name is both a file and a directory part
  TooLong,           // the name, placed, is longer than the host allows
  NegativeLength,    // the data length reads as negative
  ReadError,         // the data cannot be read, from offset `amount` on
};

/// Why the input was refused before any entry was read.
enum class RefusalKind {
  DriveOrPath,       // the plain-mode name holds a drive letter or a path
  NotFound,          // no such file (in plain mode, any input that cannot be opened)
  PermissionDenied,  // option mode: the input may not be read
  IsDirectory,       // option mode: the input is a directory
  NotRegular,        // option mode: the input is a device, a pipe or a socket
  CannotOpen,        // option mode: the input cannot be opened, for another cause
  NotDarkBasic,      // the file holds no data appended by DarkBasic
  OutputTaken,       // an earlier input of the run went to the same output directory
  NotWellFormed,     // repack: the records do not end exactly at the footer word
  TooLarge,          // repack: a file, or the new executable, is beyond the format's 32 bits
  TreeMismatch,      // repack: the tree does not look like the input's extraction (see
                     // treeVerdict)
};

/// What went wrong in the host's words, for option mode: the path that the user can act on
/// (the input as given, or the output path being made), the cause, and the entry that was
/// being read when the run ended, if any.
struct Trouble {
  std::string_view path = {};
  std::string_view cause = {};
  std::string_view entry = {};  // its name as the host spells it; empty outside an entry
  int64_t entryIndex = -1;      // its place among the file's entry records, from 0
};

/// The summary below the entries.
struct Summary {
  int32_t dataStart = 0;
  int32_t totalBytes = 0;  // the sum of the data lengths, wrapping as a 32-bit count
  int64_t entryCount = 0;
  int exitStatus = 0;     // the status the run ends with, as the Tally decides it
  int64_t problems = -1;  // test mode: the problems found; -1 in the other modes
  int64_t removed = -1;   // repack with --remove or --prune: the entries taken out; else -1
  int64_t unchanged = 0;  // extraction: the entries whose file was left as it is
  // Option mode alone; empty in plain mode.
  std::string_view outputDir = {};  // an extraction's output directory, as it was made
  // Repack alone.
  std::string_view output = {};   // the new file written, as --output names it; none in a dry run
  bool dryRun = false;            // nothing was written
  int64_t keptNoFile = 0;         // entries kept as they found no file in the tree, but with
                                  // --prune
  std::string_view charset = {};  // the code page the names were read in, as --charset
                                  // names it
  // In both modes: the code page the names look far more likely to be in, and, after an
  // extraction, a fresh directory to extract into with it, beside the tree written.
  std::string_view charsetHint = {};
  std::string_view hintOutputDir = {};
};

/// Whether a report shows only what went wrong (--quiet), or everything.
enum class Quiet { No, Yes };

/// The report of a whole run, in the order things happen: the banner; then either a refusal,
/// or for each entry `entryFound` and, once its data has been moved or stepped over,
/// `entryDone`, and then the summary; and the failure, wherever the run ends through one.
class Report {
 public:
  virtual ~Report() = default;
  /// Before anything else.
  virtual void banner() = 0;
  /// An entry record has been read; its data has not been moved yet.
  virtual void entryFound(const ReportedEntry& entry) = 0;
  /// The entry's data has been moved or stepped over; `missing` bytes of it lay past the end
  /// of the file (read as zero bytes).
  virtual void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) = 0;
  /// Option mode's extraction: a file of the user's at the entry's name was kept back
  /// (`placement` tells why: Placement::KeptDiffering or Placement::KeptNotRegular), before
  /// the entry's `entryDone`; `trouble.path` names it as the user does, `trouble.cause` says
  /// what became of it.
  virtual void keptBack(const ReportedEntry& entry, Placement placement,
                        const Trouble& trouble) = 0;
  /// Test mode: a problem of the entry, `amount` bytes for CutShort, an offset for ReadError,
  /// else 0.
  virtual void problem(const ReportedEntry& entry, Problem problem, int64_t amount) = 0;
  /// Option mode: the record at `offset` cannot be read, and so no record after it; before the
  /// summary.
  virtual void unreadable(int64_t offset) = 0;
  /// Option mode: a pattern of `option` (--include, --remove) matched no entry; after the
  /// entries, before the summary.
  virtual void noMatch(std::string_view option, std::string_view pattern) = 0;
  virtual void summary(const Summary& summary) = 0;
  /// The input was refused; `name` as plain mode's report shows it.
  virtual void refused(RefusalKind kind, std::string_view name, const Trouble& trouble) = 0;
  /// The run ends through the failure report.
  virtual void failed(const Failure& failure, const Trouble& trouble) = 0;
  /// Repack: an entry of the new file, in its order there, or one of the input taken out, in
  /// its order there. No other entry event comes. Its `path`, for data that came from or was
  /// compared with a file of the tree, is that file's as the user names it: the tree as given,
  /// the host's separator, the path below it; for an entry taken out, the file that still
  /// stands for it in the tree, which the next repack adds as new, if one does.
  virtual void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) = 0;
  /// Repack: a file of the tree is not added, for `trouble.cause`.
  virtual void notAdded(const Trouble& trouble) = 0;
  /// Repack: a file of the tree is the input or the new file itself, or a temp file that an
  /// extraction left, and is not added, as `trouble.cause` says; nothing went wrong.
  virtual void gameInTree(const Trouble& trouble) = 0;
  /// Repack with --prune: an entry finds no file in the tree and is kept all the same, as
  /// extraction never writes its file (`trouble.cause` says why), so that nothing tells
  /// whether it was deleted; `trouble.path` is the entry's name as the host spells it.
  virtual void notPruned(const Trouble& trouble) = 0;
};

/// A report that passes every event on to `next` as it is: what a report that wraps another
/// derives from, overriding the events it acts on, so that an event added to Report reaches
/// every wrapper.
class ForwardingReport : public Report {
 public:
  explicit ForwardingReport(Report& next) : next_(next) {}

  void banner() override { next_.banner(); }
  void entryFound(const ReportedEntry& entry) override { next_.entryFound(entry); }
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override {
    next_.entryDone(entry, placement, missing);
  }
  void keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) override {
    next_.keptBack(entry, placement, trouble);
  }
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override {
    next_.problem(entry, problem, amount);
  }
  void unreadable(int64_t offset) override { next_.unreadable(offset); }
  void noMatch(std::string_view option, std::string_view pattern) override {
    next_.noMatch(option, pattern);
  }
  void summary(const Summary& summary) override { next_.summary(summary); }
  void refused(RefusalKind kind, std::string_view name, const Trouble& trouble) override {
    next_.refused(kind, name, trouble);
  }
  void failed(const Failure& failure, const Trouble& trouble) override {
    next_.failed(failure, trouble);
  }
  void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) override {
    next_.repacked(entry, what, why);
  }
  void notAdded(const Trouble& trouble) override { next_.notAdded(trouble); }
  void gameInTree(const Trouble& trouble) override { next_.gameInTree(trouble); }
  void notPruned(const Trouble& trouble) override { next_.notPruned(trouble); }

 protected:
  Report& next() { return next_; }

 private:
  Report& next_;
};

}  // namespace morvik
