#include "app/tally.h"

#include <gtest/gtest.h>

#include <functional>

#include "recording_report.h"

namespace morvik {
namespace {

using fakes::RecordingReport;

TEST(Tally, OneStatusForTheSummaryAndTheProcess) {
  const ReportedEntry entry{"a", "a", 1, 0};
  struct Case {
    const char* what;
    std::function<void(Report&)> events;
    ExitStatus status;
  };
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
      {"an entry not written", [&](Report& r) { r.entryDone(entry, Placement::LinkInTheWay, 0); },
       kIncomplete},
      {"a problem test mode found", [&](Report& r) { r.problem(entry, Problem::SameName, 0); },
       kIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingReport kept;
    Tally tally(kept);
    c.events(tally);
    tally.summary({});
    EXPECT_EQ(tally.status(), c.status);
    EXPECT_EQ(kept.last.exitStatus, c.status);  // the summary tells what the process ends with
  }
}

TEST(Tally, ARefusalAndAFailurePassOnAndDecide) {
  RecordingReport kept;
  Tally refused(kept);
  refused.refused(RefusalKind::NotFound, "GAME.EXE", {});
  EXPECT_EQ(refused.status(), kTrouble);
  Tally failed(kept);
  failed.entryDone({"a", "a", 1, 0}, Placement::CouldNotBeMade, 0);
  failed.failed(Failure(ErrorNumber::DiskFull, Site::TempWrite), {});
  EXPECT_EQ(failed.status(), kTrouble);
  EXPECT_EQ(kept.events, (std::vector<std::string>{"refused GAME.EXE", "done a", "failed"}));
}

}  // namespace
}  // namespace morvik
