#include "app/tally.h"

namespace morvik {

ExitStatus Tally::status() const {
  if (failed_) return kFailed;
  return wentWrong_ > 0 ? kRefused : kCompleted;
}

void Tally::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  const bool written = placement == Placement::Listed || placement == Placement::Written ||
                       placement == Placement::Kept;
  if (!written || missing > 0) ++wentWrong_;
  report_.entryDone(entry, placement, missing);
}

void Tally::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  ++wentWrong_;
  report_.problem(entry, problem, amount);
}

void Tally::summary(const Summary& summary) {
  Summary told = summary;
  told.exitStatus = status();
  report_.summary(told);
}

void Tally::refused(RefusalKind kind, std::string_view name) {
  ++wentWrong_;
  report_.refused(kind, name);
}

void Tally::failed(const Failure& failure) {
  failed_ = true;
  report_.failed(failure);
}

}  // namespace morvik
