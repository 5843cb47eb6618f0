/*
 * Checks each finished entry's length, name and clashes with names met before, passing problems on
 * ahead of entryDone.
 */
#include "app/problem_finder.h"

#include "names/placeable.h"

namespace morvik {

void ProblemFinder::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  if (missing > 0) problem(entry, Problem::CutShort, missing);
  if (entry.size < 0) problem(entry, Problem::NegativeLength, 0);
  // Length limits are tested only for a name that would be placed, so one name never gives both
  // problems.
  if (!isPlaceableEntryName(entry.name)) {
    problem(entry, Problem::NotPlaceable, 0);
  } else if (!fitsLimits(outputDir_ + "\\" + std::string(entry.name), limits_)) {
    problem(entry, Problem::TooLong, 0);
  }

  const FoldedNames::Clash clash = names_.add(entry.name);
  if (clash.sameName) problem(entry, Problem::SameName, 0);
  if (clash.fileAndDirectory) problem(entry, Problem::FileAndDirectory, 0);
  next().entryDone(entry, placement, missing);
}

// Own findings and those arriving from outside both pass here and are counted once.
void ProblemFinder::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  ++problems_;
  next().problem(entry, problem, amount);
}

void ProblemFinder::summary(const Summary& summary) {
  Summary told = summary;
  told.problems = problems_;
  next().summary(told);
}

}  // namespace morvik
