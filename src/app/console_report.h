#pragma once

#include "app/console.h"
#include "app/report.h"

namespace morvik {

/// The report on the console: an entry line per entry (its size in a count field and its
/// name), a line of its own below an entry that was cut short or not written, and the summary.
/// In plain mode (`dos`) the banner comes first, and a refusal and the failure report are told
/// as the DOS tool told them, the failure report waiting for a key when the console is a
/// terminal. In option mode a refusal or a failure is one line on standard error, "morvik:
/// <path>: <cause>". Quiet, it shows only the entries that went wrong, each with its lines,
/// and what ends the run. A quiet listing (Lines::Names) shows each entry's name alone on a line,
/// and with Lines::None (the entries' bytes are the output) nothing goes to standard output;
/// both tell what went wrong on standard error.
class ConsoleReport final : public Report {
 public:
  enum class Lines { Entries, Names, None };
  /// Whose words the lines are in: option mode's, or the DOS tool's (plain mode).
  enum class Words { Options, Dos };

  ConsoleReport(Console& console, Quiet quiet, Words words = Words::Options,
                Lines lines = Lines::Entries)
      : console_(console), quiet_(quiet == Quiet::Yes), dos_(words == Words::Dos), lines_(lines) {}

  void banner() override;
  void entryFound(const ReportedEntry& entry) override;
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void unreadable(int64_t offset) override;
  void noMatch(std::string_view option, std::string_view pattern) override;
  void summary(const Summary& summary) override;
  void refused(RefusalKind kind, std::string_view name, const Trouble& trouble) override;
  void failed(const Failure& failure, const Trouble& trouble) override;
  void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) override;
  void notAdded(const Trouble& trouble) override;
  void gameInTree(const Trouble& trouble) override;
  void notPruned(const Trouble& trouble) override;

 private:
  void entryLine(const ReportedEntry& entry);
  /// In quiet mode, the entry line of an entry that went wrong, before its first note.
  void owedEntryLine(const ReportedEntry& entry);
  /// The cut-short note, once an entry: test mode tells it as a problem first.
  void cutShortLine(const ReportedEntry& entry, int64_t missing);

  Console& console_;
  bool quiet_;
  bool dos_;
  Lines lines_;
  bool lineOwed_ = false;
  bool cutShortShown_ = false;
};

}  // namespace morvik
