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
  EXPECT_EQ(device.statuses,
            (std::vector<std::string>{"morvik: 1.0 MiB of 3.0 MiB, 2 entries",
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

TEST(Progress, WithinALongEntryTellsHowFarIntoItTheRunIs) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  fakes::StringConsole device;
  RecordingReport report;
  Progress progress(report, device, 400 << 20, [&] { return now; });
  const ReportedEntry big{"big.bin", "big.bin", 300 << 20, 100 << 20};
  progress.entryDone({"a", "a", 100 << 20, 0}, Placement::Written, 0);
  progress.entryFound(big);
  const struct {
    std::chrono::milliseconds later;
    int64_t mib;
  } reads[] = {{1400ms, 150}, {100ms, 250}, {300ms, 399}};  // the second too soon
  for (const auto& read : reads) {
    now += read.later;
    progress.reached(read.mib << 20);
  }
  now += 400ms;
  progress.entryDone(big, Placement::Written, 0);
  EXPECT_EQ(device.statuses,
            (std::vector<std::string>{"morvik: 150.0 MiB of 400.0 MiB, 1 entry; big.bin: "
                                      "50.0 MiB of 300.0 MiB",
                                      "morvik: 399.0 MiB of 400.0 MiB, 1 entry; big.bin: "
                                      "299.0 MiB of 300.0 MiB",
                                      "morvik: 400.0 MiB of 400.0 MiB, 2 entries"}));
  EXPECT_EQ(report.count("found"), 1);
}

TEST(Progress, ARepackCountsTheEntriesWrittenAndTellsHowFarIntoAFileOfTheTree) {
  using namespace std::chrono_literals;
  std::chrono::steady_clock::time_point now{};
  fakes::StringConsole device;
  RecordingReport report;
  Progress progress(report, device, 100 << 20, [&] { return now; });
  const ReportedEntry written{"big.bin", "big.bin", 300 << 20, 512};
  progress.passed(10 << 20);
  progress.repacked({"a", "a", 10 << 20, 0}, Repacked::Kept, KeptBecause::NoFile);  // too soon
  progress.writing("big.bin", 300 << 20);
  now += 1100ms;
  progress.copied(100 << 20);
  now += 100ms;
  progress.copied(200 << 20);  // too soon after the last line
  now += 200ms;
  progress.copied(300 << 20);  // all of it: the entry is done with
  progress.passed(60 << 20);
  progress.passed(20 << 20);  // a run copied late comes after the entries behind it
  now += 300ms;
  progress.repacked(written, Repacked::Replaced, KeptBecause::None);
  progress.failed(Failure(ErrorNumber::DeviceIoError, Site::TempWrite), {});
  EXPECT_EQ(device.statuses,
            (std::vector<std::string>{"morvik: 10.0 MiB of 100.0 MiB, 1 entry; big.bin: "
                                      "100.0 MiB of 300.0 MiB",
                                      "morvik: 10.0 MiB of 100.0 MiB, 1 entry",
                                      "morvik: 60.0 MiB of 100.0 MiB, 2 entries", ""}));
  EXPECT_EQ(report.count("repacked"), 2);
  EXPECT_EQ(report.count("failed"), 1);
}

}  // namespace
}  // namespace morvik
