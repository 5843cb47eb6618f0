#pragma once

#include "app/console.h"
#include "app/report.h"

namespace morvik {

/// The report on the 80-column console: the banner, an entry line per entry (its size in a
/// count field and its name), a line of its own below an entry that was cut short or not
/// written, and the summary; or the refusal; and the failure report, which waits for a key
/// when `waitForKey` and the console is a terminal. Quiet, it shows only the entries that went
/// wrong, each with its lines, and what ends the run.
class ConsoleReport final : public Report {
 public:
  ConsoleReport(Console& console, bool quiet, bool waitForKey = false)
      : console_(console), quiet_(quiet), waitForKey_(waitForKey) {}

  void banner() override;
  void entryFound(const ReportedEntry& entry) override;
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void summary(const Summary& summary) override;
  void refused(RefusalKind kind, std::string_view name) override;
  void failed(const Failure& failure) override;

 private:
  void entryLine(const ReportedEntry& entry);
  /// In quiet mode, the entry line of an entry that went wrong, before its first note.
  void owedEntryLine(const ReportedEntry& entry);
  /// The cut-short note, once an entry: test mode tells it as a problem first.
  void cutShortLine(const ReportedEntry& entry, int64_t missing);

  Console& console_;
  bool quiet_;
  bool waitForKey_;
  bool lineOwed_ = false;
  bool cutShortShown_ = false;
};

}  // namespace morvik
