/*
 * Checks that a Tally hands the events of a run on to another Report and settles on one exit
 * status from them. Kept is that other report: it counts what arrives and holds on to the status
 * in the summary. The first test gives each case a fresh pair, plays its events and then sends the
 * summary, so that the Tally's own status and the forwarded one can be compared. The second sends
 * no summary and reads the status straight after a refusal or a failure.
 */
#include "app/tally.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvik {
namespace {

/// Keeps the summary's status and counts what reaches it.
class Kept final : public Report {
 public:
  void banner() override {}
  void entryFound(const ReportedEntry&) override {}
  void entryDone(const ReportedEntry&, Placement, int64_t) override { ++entries; }
  void problem(const ReportedEntry&, Problem, int64_t) override { ++problems; }
  void unreadable(int64_t) override { ++problems; }
  void summary(const Summary& summary) override { status = summary.exitStatus; }
  void refused(RefusalKind, std::string_view, const Trouble&) override { ++refusals; }
  void failed(const Failure&, const Trouble&) override { ++failures; }
  // `status` stays -1 until a summary arrives.
  int entries = 0, problems = 0, refusals = 0, failures = 0, status = -1;
};

TEST(Tally, OneStatusForTheSummaryAndTheProcess) {
  const ReportedEntry entry{"a", "a", 1, 0};
  struct Case {
    const char* what;
    std::function<void(Report&)> events;
    ExitStatus status;
  };
  // The last argument of entryDone matters as well as the placement: Written with 0 leaves the run
  // at kCompleted, Written with 3 makes it kIncomplete.
  const Case cases[] = {
      {"entries listed, written and kept",
       [&](Report& r) {
         r.entryDone(entry, Placement::Listed, 0);
         r.entryDone(entry, Placement::Written, 0);
         r.entryDone(entry, Placement::Kept, 0);
       },
       kCompleted},
      {"an entry cut short", [&](Report& r) { r.entryDone(entry, Placement::Written, 3); },
       kIncomplete},
      {"an entry not written",
       [&](Report& r) { r.entryDone(entry, Placement::LinkInTheWay, 0); }, kIncomplete},
      {"a problem test mode found",
       [&](Report& r) { r.problem(entry, Problem::SameName, 0); }, kIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kept kept;
    Tally tally(kept);
    c.events(tally);
    // Every case sends the same empty Summary, so the different statuses that Kept receives can
    // come only from the Tally.
    tally.summary({});
    EXPECT_EQ(tally.status(), c.status);
    EXPECT_EQ(kept.status, c.status);  // the summary tells what the process ends with
  }
}

TEST(Tally, ARefusalAndAFailurePassOnAndDecide) {
  // Both tallies report to this one Kept, so the counts at the end cover the two together.
  Kept kept;
  Tally refused(kept);
  refused.refused(RefusalKind::NotFound, "GAME.EXE", {});
  EXPECT_EQ(refused.status(), kTrouble);
  Tally failed(kept);
  // An entry that could not be made comes before the failure, and the status after both is still
  // expected to be kTrouble.
  failed.entryDone({"a", "a", 1, 0}, Placement::CouldNotBeMade, 0);
  failed.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite), {});
  EXPECT_EQ(failed.status(), kTrouble);
  // The refusal came through the first tally, the failure and the entry through the second.
  EXPECT_EQ(kept.refusals, 1);
  EXPECT_EQ(kept.failures, 1);
  EXPECT_EQ(kept.entries, 1);
}

}  // namespace
}  // namespace morvik
