#include "app/problem_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_report.h"

namespace morvik {
namespace {

using fakes::RecordingReport;

TEST(ProblemFinder, EachProblemOnceInOrderRightAfterItsEntry) {
  // Each entry with its data missing, if any, and what should follow it.
  const struct {
    std::string name;
    int64_t missing;
    std::vector<std::string> problems;
    int32_t size = 1;
  } archive[] = {
      {"readme.txt", 0, {}},
      {"media\\title.bmp", 12, {"  cut short 12"}},
      {"..\\evil.txt", 0, {"  not placeable"}},
      {"", 0, {"  not placeable"}},
      {"README.TXT", 0, {"  same name"}},
      {"readme.txt", 0, {"  same name"}},  // met a third time: one problem still
      {"readme_txt", 0, {}},
      {"caf\xc3\xa9.txt", 0, {}},
      {"CAF\xc3\x89.TXT", 0, {"  same name"}},
      // A directory met again, and a prefix that is not a whole part, are no problem.
      {"MEDIA\\sounds\\click.wav", 0, {}},
      {"medi", 0, {}},
      {"media.bmp", 0, {}},
      {"media", 0, {"  file and directory"}},
      // The file first, then a name below it; the directory first, then a file of that name.
      {"music", 0, {}},
      {"Music\\track.mid", 0, {"  file and directory"}},
      {"data\\levels\\one.map", 0, {}},
      {"DATA\\LEVELS", 0, {"  file and directory"}},
      // Clashing at two levels is still one problem.
      {"p", 0, {}},
      {"p\\q", 0, {"  file and directory"}},
      {"P\\Q\\r", 0, {"  file and directory"}},
      // All four at once, in their order.
      {"..\\x", 0, {"  not placeable"}},
      {"..\\x\\y", 0, {"  not placeable", "  file and directory"}},
      {"..\\X", 7, {"  cut short 7", "  not placeable", "  same name", "  file and directory"}},
      // The data length, and the name's length once placed below the output directory.
      {"negative.bin", 0, {"  negative length"}, -5},
      {std::string(40, 'n'), 0, {}},
      {std::string(41, 'n'), 0, {"  too long"}},
      {"deep\\" + std::string(40, 'd') + "\\" + std::string(10, 'f'), 0, {"  too long"}},
  };
  RecordingReport recorded;
  ProblemFinder finder(recorded, "game.dir", NameLimits{40, 60, false});
  std::vector<std::string> expected;
  finder.banner();
  expected.push_back("banner");
  int64_t problems = 0;
  for (const auto& e : archive) {
    const ReportedEntry entry{e.name, e.name, e.size, 600};
    problems += static_cast<int64_t>(e.problems.size());
    finder.entryFound(entry);
    finder.entryDone(entry, Placement::Listed, e.missing);
    expected.push_back("found " + e.name);
    expected.insert(expected.end(), e.problems.begin(), e.problems.end());
    expected.push_back("done " + e.name +
                       (e.missing > 0 ? " missing " + std::to_string(e.missing) : ""));
  }
  finder.unreadable(4242);
  expected.push_back("unreadable 4242");
  finder.summary({512, 0, 1, 1});
  expected.push_back("summary 1, problems " + std::to_string(problems + 1));
  ASSERT_EQ(recorded.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorded.events[i], expected[i]);
  }
}

}  // namespace
}  // namespace morvik
