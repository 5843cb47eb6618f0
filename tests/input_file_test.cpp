#include "archive/input_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "expect_failure.h"
#include "fakes.h"

namespace morvik {
namespace {

InputFile inputOf(std::string bytes) {
  return InputFile(std::make_unique<fakes::MemoryFile>(std::move(bytes)));
}

TEST(InputFile, ReadsNeverFailAtTheEnd) {
  InputFile input = inputOf("\x01\x02\x03");
  input.seekTo(1);
  EXPECT_EQ(input.readInt32(), 0x0302);  // the missing upper bytes count as zero
  EXPECT_EQ(input.currentOffset(), 3);
  EXPECT_EQ(input.readInt32(), 0);

  input.seekTo(2);
  fakes::StringWriteFile block;
  input.copyBlockTo(block, 4);
  EXPECT_EQ(block.text, std::string("\x03\0\0\0", 4));
  EXPECT_EQ(input.currentOffset(), 3);

  input.seekTo(0);
  EXPECT_EQ(input.readText(10), "\x01\x02\x03");
  EXPECT_EQ(input.readText(0), "");
  input.seekTo(1000);  // beyond the end is allowed, and reads there deliver nothing
  EXPECT_EQ(input.readText(5), "");
  EXPECT_EQ(input.currentOffset(), 1000);
}

TEST(InputFile, RefusesOffsetsOutsideTheFormatAndNegativeCounts) {
  InputFile input = inputOf("abc");
  input.seekTo(InputFile::kLastOffset);
  for (int64_t target : {int64_t{-1}, InputFile::kLastOffset + 1}) {
    expectFailure(ErrorNumber::BadRecordNumber, [&] { input.seekTo(target); },
                  std::to_string(target));
  }
  EXPECT_THROW(input.readText(-1), Failure);
}

TEST(InputFile, ReadsLongRunsAcrossItsWindow) {
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  InputFile input = inputOf(bytes);
  fakes::StringWriteFile seen;
  while (input.currentOffset() < input.fileLength()) {
    input.copyBlockTo(seen, 3);
    input.copyBlockTo(seen, 10000);
  }
  seen.text.resize(bytes.size());
  EXPECT_EQ(seen.text, bytes);
}

TEST(InputFile, CopiesAndStepsOverRunsExactlyAsReadsWould) {
  fakes::StringWriteFile sink;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  InputFile input = inputOf(bytes);

  EXPECT_EQ(input.readText(3), bytes.substr(0, 3));  // fills the read-ahead window
  input.copyBlockTo(sink, 100000);      // starts inside the window, ends beyond it
  input.skip(50000);
  input.copyBlockTo(sink, 60000);       // runs past the end: the rest are zero bytes
  EXPECT_EQ(sink.text, bytes.substr(3, 100000) + bytes.substr(150003) +
                           std::string(60000 - 49997, '\0'));
  EXPECT_EQ(input.currentOffset(), 200000);

  input.skip(10);  // never past the end, and a negative count moves nothing
  input.skip(-5);
  input.copyBlockTo(sink, -5);
  EXPECT_EQ(input.currentOffset(), 200000);
  input.seekTo(300000);
  input.skip(10);
  EXPECT_EQ(input.currentOffset(), 300000);
}

TEST(InputFile, CopiesABlockExactlyForEveryRungOfTheStoredLadder) {
  // The stored ladder moves runs of 10000 bytes, then the thousands, hundreds, tens and units
  // of the rest: each case crosses a different rung.
  std::string data;
  for (int i = 0; i < 130000; ++i) data += static_cast<char>('a' + i % 26);
  for (int32_t length : {0, 1, 345, 9999, 10000, 10001, 123456}) {
    InputFile input(std::make_unique<fakes::MemoryFile>(data));
    fakes::StringWriteFile file;
    input.copyBlockTo(file, length);
    EXPECT_EQ(file.text, data.substr(0, static_cast<std::size_t>(length))) << length;
    EXPECT_EQ(input.currentOffset(), length);
  }
}

TEST(InputFile, ACopyPadsWithZerosPastTheEndAndMovesNothingForANegativeLength) {
  InputFile input(std::make_unique<fakes::MemoryFile>("abcNEXT"));
  fakes::StringWriteFile first, second, negative;
  input.copyBlockTo(first, 3);
  input.copyBlockTo(second, 7);  // the input ends inside this entry
  input.copyBlockTo(negative, -5);
  EXPECT_EQ(first.text, "abc");
  EXPECT_EQ(second.text, std::string("NEXT\0\0\0", 7));
  EXPECT_EQ(negative.text, "");
  EXPECT_EQ(input.currentOffset(), 7);
}

TEST(InputFile, ASkipStepsOverTheBytesButNotPastTheEnd) {
  InputFile input(std::make_unique<fakes::MemoryFile>(std::string(50, 'x')));
  input.skip(20);
  EXPECT_EQ(input.currentOffset(), 20);
  input.skip(-5);
  EXPECT_EQ(input.currentOffset(), 20);
  input.skip(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(input.currentOffset(), 50);
}

}  // namespace
}  // namespace morvik
