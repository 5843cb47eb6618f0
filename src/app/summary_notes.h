#pragma once

#include <string>
#include <string_view>

#include "app/report.h"
#include "archive/selection.h"
#include "names/charset_guess.h"

namespace morvik {

/// Where to extract again with `charset`, beside the tree `outputDir`: its name without
/// ".dir", then "." and the charset (`GAME.dir` gives `GAME.cp932`).
std::string retryDirFor(std::string_view outputDir, std::string_view charset);

/// Adds to the summary what only the run as a whole knows: before it, each --include or
/// --remove pattern that matched no entry; in it, the output directory, the code page the
/// names were read in and, when the names reported read far more likely in another, that one,
/// with a fresh directory to extract into with it where a tree was written. Plain mode's
/// summary gets the code page to try and its directory alone. Passes every event on.
class SummaryNotes final : public ForwardingReport {
 public:
  /// `charset` as --charset names it; `selection` the run's --include and --exclude
  /// patterns, `removal` its --remove patterns, if any.
  SummaryNotes(Report& report, std::string charset, const Selection* selection,
               const Selection* removal, bool plain = false)
      : ForwardingReport(report),
        charset_(std::move(charset)),
        selection_(selection),
        removal_(removal),
        plain_(plain) {}

  /// An extraction's output directory, once it is made: the summary names it (option mode)
  /// and a hint's fresh directory is named after it.
  void madeOutputDir(std::string path) { outputDir_ = std::move(path); }

  void entryFound(const ReportedEntry& entry) override;
  void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) override;
  void summary(const Summary& summary) override;

 private:
  std::string charset_;
  const Selection* selection_;
  const Selection* removal_;
  bool plain_;
  std::string outputDir_;
  std::string hintDir_;
  CharsetGuess guess_;  // from the stored names of the entries reported
};

}  // namespace morvik
