#include "output/comparing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"

namespace morvik {
namespace {

TEST(ComparingFile, IsTheSameOnlyWhenEveryByteMatchesAndNoneIsLeftOver) {
  const std::string big(200000, 'b');  // read in several steps
  std::string bigOff = big;
  bigOff[150000] = 'x';  // past the first step
  struct Case {
    const char* what;
    std::string existing;
    std::vector<std::string> appends;
    int64_t zeros = 0;  // appended last
    int64_t bad = -1;   // where reading the existing file fails
    bool same;
  };
  const Case cases[] = {
      {"one append", "tile", {"tile"}, 0, -1, true},
      {"appends that cut it anywhere", "tile03", {"t", "", "ile0", "3"}, 0, -1, true},
      {"nothing to nothing", "", {}, 0, -1, true},
      {"zero bytes at the end", std::string("ab\0\0\0", 5), {"ab"}, 3, -1, true},
      {"a large file, alike", big, {big}, 0, -1, true},
      {"the last byte differs", "tile", {"tilf"}, 0, -1, false},
      {"the first append differs, the rest alike", "tile", {"x", "ile"}, 0, -1, false},
      {"a difference past the first step", bigOff, {big}, 0, -1, false},
      {"zero bytes against other bytes", "abcd", {"ab"}, 2, -1, false},
      {"shorter than the file", "tile03", {"tile"}, 0, -1, false},
      {"longer than the file", "tile", {"tile", "03"}, 0, -1, false},
      {"a read that fails", "tile", {"tile"}, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComparingFile file;
    file.start(std::make_unique<fakes::MemoryFile>(c.existing, c.bad));
    for (const std::string& bytes : c.appends) file.append(bytes);
    file.appendZeros(c.zeros);
    file.close();
    EXPECT_EQ(file.same(), c.same);
  }
}

TEST(ComparingFile, ComparesWhatIsCopiedFromAnotherFile) {
  fakes::MemoryFile source("..tile03..");
  for (const auto& [existing, same] : {std::pair{"tile03", true}, std::pair{"tile04", false}}) {
    SCOPED_TRACE(existing);
    ComparingFile file;
    file.start(std::make_unique<fakes::MemoryFile>(existing));
    EXPECT_EQ(file.appendFrom(source, 2, 6), 6);
    EXPECT_EQ(file.same(), same);
  }
}

}  // namespace
}  // namespace morvik
