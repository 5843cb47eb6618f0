#include "app/progress.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "recording_report.h"

namespace morvik {
namespace {

using fakes::RecordingReport;

TEST(Progress, ALineAfterASecondAtMostFourTimesASecondErasedBeforeTheSummary) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  fakes::StringConsole device;
  RecordingReport report;
  Progress progress(report, device, 3 << 20, [&] { return now; });
  auto entry = [&](int64_t offset, int32_t size, std::chrono::milliseconds later) {
    now += later;
    progress.entryDone({"a", "a", size, offset}, Placement::Written, 0);
  };
  entry(0, 100, 500ms);            // too soon
  entry(1 << 20, 1000, 600ms);     // past the first second
  entry(2 << 20, 10, 100ms);       // too soon after the last line
  entry((3 << 20) - 8, 8, 200ms);  // a quarter second after it
  progress.summary({});
  EXPECT_EQ(device.statuses, (std::vector<std::string>{
                                 "morvik: 1.0 MiB of 3.0 MiB, 2 entries",
                                 "morvik: 3.0 MiB of 3.0 MiB, 4 entries", ""}));
  EXPECT_EQ(report.count("done"), 4);
  EXPECT_EQ(device.errors, "");

  // A run that ends before a second has passed shows nothing at all.
  fakes::StringConsole quick;
  {
    Progress brief(report, quick, 100, [&] { return now; });
    brief.entryDone({"a", "a", 1, 0}, Placement::Written, 0);
  }
  EXPECT_TRUE(quick.statuses.empty());
  EXPECT_EQ(byteCount(1023), "1023 B");
  EXPECT_EQ(byteCount(1536), "1.5 KiB");
}

}  // namespace
}  // namespace morvik
