/*
 * Collects the stored names as entry events pass through, and uses them once, when the summary
 * arrives; entries reported after that could not affect the hint.
 */
#include "app/summary_notes.h"

namespace morvik {

std::string retryDirFor(std::string_view outputDir, std::string_view charset) {
  std::string dir(outputDir);
  // A name that is just ".dir" keeps it, giving ".dir.cp932". The match is case-sensitive.
  if (dir.size() > 4 && dir.ends_with(".dir")) dir.resize(dir.size() - 4);
  return dir.append(".").append(charset);
}

void SummaryNotes::entryFound(const ReportedEntry& entry) {
  // The stored bytes, not `name`, which may already be decoded in the charset being questioned.
  guess_.add(entry.stored);
  next().entryFound(entry);
}

void SummaryNotes::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  guess_.add(entry.stored);
  next().repacked(entry, what, why);
}

void SummaryNotes::summary(const Summary& summary) {
  // Unmatched patterns go first, as Report promises noMatch before the summary.
  if (selection_ != nullptr) {
    for (const std::string& pattern : selection_->unmatchedIncludes()) {
      next().noMatch("--include", pattern);
    }
  }
  if (removal_ != nullptr) {
    for (const std::string& pattern : removal_->unmatchedIncludes()) {
      next().noMatch("--remove", pattern);
    }
  }
  Summary told = summary;
  if (!plain_) {
    told.outputDir = outputDir_;
    told.charset = charset_;
  }
  if (const std::optional<std::string_view> hint = guess_.hint(charset_)) {
    told.charsetHint = *hint;
    if (!outputDir_.empty()) {
      // Kept in a member because `told` holds only a view of it.
      hintDir_ = retryDirFor(outputDir_, *hint);
      told.hintOutputDir = hintDir_;
    }
  }
  next().summary(told);
}

}  // namespace morvik
