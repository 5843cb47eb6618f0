/*
 * Passes events on while gathering stored names for a code page guess, then, at the summary,
 * reports the patterns that matched nothing before sending a copy with the directory, charset and
 * any hint filled in.
 */
#include "app/summary_notes.h"

namespace morvik {

void SummaryNotes::entryFound(const ReportedEntry& entry) {
  guess_.add(entry.stored);
  next().entryFound(entry);
}

void SummaryNotes::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  // A repack sends no entryFound, so its names reach the guess here instead.
  guess_.add(entry.stored);
  next().repacked(entry, what, why);
}

void SummaryNotes::summary(const Summary& summary) {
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
  told.outputDir = outputDir_;
  told.charset = charset_;
  if (const std::optional<std::string_view> hint = guess_.hint(charset_)) told.charsetHint = *hint;
  next().summary(told);
}

}  // namespace morvik
