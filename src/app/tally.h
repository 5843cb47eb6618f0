#pragma once

#include <cstdint>

#include "app/report.h"

namespace morvik {

/// How a run ended, as the process exit status.
enum ExitStatus : int {
  kCompleted = 0,  // the full report, or the usage text
  kRefused = 1,    // the input was refused, or an entry could not be written
  kFailed = 2,     // the run ended through the failure report
};

/// Counts what goes wrong in a run as the report's events pass through it on their way to
/// `report`, and decides the exit status from that: the one the summary shows and the process
/// ends with. 2 after a failure; 1 after a refusal, an entry not written or cut short, or a
/// problem that test mode found; else 0.
class Tally final : public Report {
 public:
  explicit Tally(Report& report) : report_(report) {}

  ExitStatus status() const;

  void banner() override { report_.banner(); }
  void entryFound(const ReportedEntry& entry) override { report_.entryFound(entry); }
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void summary(const Summary& summary) override;
  void refused(RefusalKind kind, std::string_view name) override;
  void failed(const Failure& failure) override;

 private:
  Report& report_;
  int64_t wentWrong_ = 0;  // entries not written or cut short, problems, refusals
  bool failed_ = false;
};

}  // namespace morvik
