/*
 * Counts or flags each event that means something went wrong, then hands it on to the next report.
 * status() weighs the two when asked, so it covers only the events passed by then.
 */
#include "app/tally.h"

namespace morvik {

ExitStatus Tally::status() const {
  // Trouble outranks the count: three entries gone wrong and one refusal give 2, not 1.
  if (trouble_) return kTrouble;
  return wentWrong_ > 0 ? kIncomplete : kCompleted;
}

void Tally::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  // An entry both unplaced and short counts once.
  if (!isDone(placement) || missing > 0) ++wentWrong_;
  next().entryDone(entry, placement, missing);
}

void Tally::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  ++wentWrong_;
  next().problem(entry, problem, amount);
}

void Tally::unreadable(int64_t offset) {
  ++wentWrong_;
  next().unreadable(offset);
}

void Tally::noMatch(std::string_view option, std::string_view pattern) {
  ++wentWrong_;
  next().noMatch(option, pattern);
}

void Tally::summary(const Summary& summary) {
  // A later event still changes status(), but not the summary already handed on.
  Summary told = summary;
  told.exitStatus = status();
  summarised_ = true;
  next().summary(told);
}

void Tally::refused(RefusalKind kind, std::string_view name, const Trouble& trouble) {
  trouble_ = true;
  next().refused(kind, name, trouble);
}

void Tally::failed(const Failure& failure, const Trouble& trouble) {
  trouble_ = true;
  next().failed(failure, trouble);
}

void Tally::notAdded(const Trouble& trouble) {
  ++wentWrong_;
  next().notAdded(trouble);
}

void Tally::notPruned(const Trouble& trouble) {
  ++wentWrong_;
  next().notPruned(trouble);
}

}  // namespace morvik
