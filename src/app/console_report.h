#pragma once

#include "app/report.h"
#include "app/console.h"

namespace morvik {

/// The report on the 80-column console: an entry line per entry (its size in a count field and
/// its name), a line of its own below an entry that was cut short or not written, and the
/// summary. Quiet, it shows only the entries that went wrong, each with its lines.
class ConsoleReport final : public Report {
 public:
  ConsoleReport(Console& console, bool quiet) : console_(console), quiet_(quiet) {}

  void entryFound(const ReportedEntry& entry) override;
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void summary(const Summary& summary) override;

 private:
  void entryLine(const ReportedEntry& entry);
  /// In quiet mode, the entry line of an entry that went wrong, before its first note.
  void owedEntryLine(const ReportedEntry& entry);

  Console& console_;
  bool quiet_;
  bool lineOwed_ = false;
};

}  // namespace morvik
