#pragma once

#include <string>
#include <unordered_set>

#include "app/report.h"

namespace morvik {

/// Test mode: passes the report on and adds every problem it finds in the file, each right
/// after its entry's line: data that runs past the end of the file, a name that would not be
/// placed, a name met before, and a name that is both a file and a directory part. Names are
/// compared as the game's file system did, ignoring letter case.
class ProblemFinder final : public Report {
 public:
  explicit ProblemFinder(Report& report) : report_(report) {}

  void banner() override { report_.banner(); }
  void entryFound(const ReportedEntry& entry) override;
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void summary(const Summary& summary) override { report_.summary(summary); }
  void refused(RefusalKind kind, std::string_view name) override { report_.refused(kind, name); }
  void failed(const Failure& failure) override { report_.failed(failure); }

 private:
  Report& report_;
  std::unordered_set<std::string> files_;        // folded names of the entries met
  std::unordered_set<std::string> directories_;  // folded directory parts, every level
};

}  // namespace morvik
