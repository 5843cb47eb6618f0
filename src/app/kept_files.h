#pragma once

#include <cstdint>
#include <string>

#include "app/report.h"

namespace morvik {

/// Option mode's extraction over files that stood before it: tells each file of the user's
/// kept back at an entry's name as `keptBack`, by its path as the user names it (the output
/// directory as given, the host's separator between parts), and counts for the summary the
/// files left as they are. Passes every event on.
class KeptFiles final : public ForwardingReport {
 public:
  KeptFiles(Report& report, std::string outputDir, char separator)
      : ForwardingReport(report), outputDir_(std::move(outputDir)), separator_(separator) {}

  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void summary(const Summary& summary) override;

 private:
  std::string outputDir_;
  char separator_;
  int64_t unchanged_ = 0;
};

}  // namespace morvik
