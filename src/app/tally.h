#pragma once

#include <cstdint>

#include "app/report.h"

namespace morvik {

/// How a run ended, as the process exit status, in both modes: as grep, diff and cmp do, 0 for
/// all done, 1 for some of it not, 2 for trouble.
enum ExitStatus : int {
  kCompleted = 0,   // every entry done, or the usage, help or version text
  kIncomplete = 1,  // an entry not written or cut short, a problem that test mode found, a
                    // pattern that matched nothing
  kTrouble = 2,     // a usage error, a refused input, a failure, a report that was lost
};

/// Counts what goes wrong in a run as the report's events pass through it on their way to
/// `report`, and decides the exit status from that: the one the summary shows and the process
/// ends with.
class Tally final : public ForwardingReport {
 public:
  explicit Tally(Report& report) : ForwardingReport(report) {}

  ExitStatus status() const;
  /// Whether the summary has been reported: the run got to its end.
  bool summarised() const { return summarised_; }

  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void unreadable(int64_t offset) override;
  void noMatch(std::string_view option, std::string_view pattern) override;
  void summary(const Summary& summary) override;
  void refused(RefusalKind kind, std::string_view name, const Trouble& trouble) override;
  void failed(const Failure& failure, const Trouble& trouble) override;
  void notAdded(const Trouble& trouble) override;
  void notPruned(const Trouble& trouble) override;

 private:
  int64_t wentWrong_ = 0;  // entries not written or cut short, problems, unmatched patterns,
                           // files not added, entries not pruned
  bool trouble_ = false;   // a refusal or a failure
  bool summarised_ = false;
};

}  // namespace morvik
