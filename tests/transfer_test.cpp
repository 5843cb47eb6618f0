#include "archive/transfer.h"

#include <gtest/gtest.h>

#include <limits>

#include "fakes.h"

namespace morvik {
namespace {

TEST(CopyEntryData, MovesExactlyTheEntrysBytesForEveryRungOfTheLadder) {
  // The stored ladder moves runs of 10000 bytes, then the thousands, hundreds, tens and units
  // of the rest: each case crosses a different rung.
  std::string data;
  for (int i = 0; i < 130000; ++i) data += static_cast<char>('a' + i % 26);
  for (int32_t length : {0, 1, 345, 9999, 10000, 10001, 123456}) {
    InputFile input(std::make_unique<fakes::MemoryFile>(data));
    fakes::StringWriteFile file;
    copyEntryData(input, length, &file);
    EXPECT_EQ(file.text, data.substr(0, static_cast<std::size_t>(length))) << length;
    EXPECT_EQ(input.currentOffset(), length);
  }
}

TEST(CopyEntryData, PadsWithZerosPastTheEndAndMovesNothingForANegativeLength) {
  InputFile input(std::make_unique<fakes::MemoryFile>("abcNEXT"));
  fakes::StringWriteFile first, second, negative;
  copyEntryData(input, 3, &first);
  copyEntryData(input, 7, &second);  // the input ends inside this entry
  copyEntryData(input, -5, &negative);
  EXPECT_EQ(first.text, "abc");
  EXPECT_EQ(second.text, std::string("NEXT\0\0\0", 7));
  EXPECT_EQ(negative.text, "");
  EXPECT_EQ(input.currentOffset(), 7);
}

TEST(CopyEntryData, WithoutADestinationStepsOverTheBytesButNotPastTheEnd) {
  InputFile input(std::make_unique<fakes::MemoryFile>(std::string(50, 'x')));
  copyEntryData(input, 20, nullptr);
  EXPECT_EQ(input.currentOffset(), 20);
  copyEntryData(input, -5, nullptr);
  EXPECT_EQ(input.currentOffset(), 20);
  copyEntryData(input, std::numeric_limits<int32_t>::max(), nullptr);
  EXPECT_EQ(input.currentOffset(), 50);
}

}  // namespace
}  // namespace morvik
