#pragma once

#include <string>

#include "app/report.h"
#include "names/folded_names.h"
#include "names/name_limits.h"

namespace morvik {

/// Test mode: passes the report on and adds every problem it finds in the file, each right
/// after its entry's line: data that runs past the end of the file, a negative data length, a
/// name that would not be placed, one too long for the host once placed below `outputDir`
/// (within `limits`), a name met before, and a name that is both a file and a directory part.
/// Names are compared as the game's file system did, ignoring letter case. The summary tells
/// how many problems there were, the ones the walk found included.
class ProblemFinder final : public ForwardingReport {
 public:
  explicit ProblemFinder(Report& report, std::string outputDir = {}, NameLimits limits = {})
      : ForwardingReport(report), outputDir_(std::move(outputDir)), limits_(limits) {}

  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void unreadable(int64_t offset) override {
    ++problems_;
    next().unreadable(offset);
  }
  void summary(const Summary& summary) override;

 private:
  std::string outputDir_;
  NameLimits limits_;
  int64_t problems_ = 0;
  FoldedNames names_;  // the entries met
};

}  // namespace morvik
