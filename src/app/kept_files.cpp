/*
 * Forwards extraction events, slipping in kept-back notices and a count of unchanged files that is
 * complete only when `summary` follows the last `entryDone`.
 */
#include "app/kept_files.h"

#include "app/report_format.h"

namespace morvik {

void KeptFiles::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  if (placement == Placement::Unchanged) ++unchanged_;
  if (isKeptBack(placement)) {
    const std::string path = outputDir_ + separator_ + hostPath(entry.path, separator_);
    const std::string_view cause =
        placement == Placement::KeptNotRegular
            ? "kept: it is not a regular file (--overwrite replaces it)"
            : "kept: it differs from the entry (--overwrite replaces it)";
    // An extra event: the entry's own `entryDone` still follows it.
    next().keptBack(entry, placement, {path, cause});
  }
  next().entryDone(entry, placement, missing);
}

void KeptFiles::summary(const Summary& summary) {
  Summary told = summary;
  // Overrides whatever count the caller set, in a copy since `summary` is const.
  told.unchanged = unchanged_;
  next().summary(told);
}

}  // namespace morvik
