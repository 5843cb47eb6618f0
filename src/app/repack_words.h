#pragma once

#include <string>
#include <string_view>

#include "app/report.h"
#include "repack/repack_report.h"

namespace morvik {

/// A repack's events in the report's words: each cause spelt as the console and the JSON
/// report show it, each refusal of the input as given (`input`), and the code page that the
/// names of new files are written in (`charset`) named where one cannot be.
class RepackWords final : public RepackReport {
 public:
  RepackWords(Report& report, std::string_view input, std::string_view charset)
      : report_(report), input_(input), charset_(charset) {}

  void refused(const RepackRefused& refused) override;
  void notPruned(std::string_view name, Unwritten why) override;
  void leftOut(std::string_view path, NotAdded why) override;
  void repacked(const RepackedEntry& entry, Repacked what, KeptBecause why) override;
  void summary(const RepackSummary& summary) override;

 private:
  Report& report_;
  std::string input_;
  std::string charset_;
};

}  // namespace morvik
