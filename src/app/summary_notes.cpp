#include "app/summary_notes.h"

namespace morvik {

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
  next().summary(told);
}

}  // namespace morvik
