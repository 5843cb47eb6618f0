#include "archive/input_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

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
    expectFailure(
        ErrorNumber::BadRecordNumber, [&] { input.seekTo(target); }, std::to_string(target));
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

TEST(InputFile, TellsItsWatcherHowFarALongRunHasComeAsItGoes) {
  struct Offsets final : ReadWatcher {
    void reached(int64_t offset) override { seen.push_back(offset); }
    std::vector<int64_t> seen;
  } watcher;
  const int64_t piece = InputFile::kWatchedPiece;
  std::string bytes(static_cast<std::size_t>(2 * piece + 100000), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  InputFile input = inputOf(bytes);
  input.watch(&watcher);

  // From 10 on, the two pieces the host copies are told of; the rest comes by the window.
  input.skip(10);
  fakes::StringWriteFile sink;
  input.copyBlockTo(sink, 2 * piece + 50000);
  EXPECT_EQ(sink.text, bytes.substr(10, static_cast<std::size_t>(2 * piece + 50000)));
  EXPECT_EQ(watcher.seen, (std::vector<int64_t>{10 + piece, 10 + 2 * piece}));

  // Read over as a test reads: each read of the window is told.
  watcher.seen.clear();
  input.seekTo(0);
  EXPECT_EQ(input.readOver(200000), std::nullopt);
  ASSERT_FALSE(watcher.seen.empty());
  EXPECT_EQ(watcher.seen.back(), 200000);
}

TEST(InputFile, CopiesAndStepsOverRunsExactlyAsReadsWould) {
  fakes::StringWriteFile sink;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  InputFile input = inputOf(bytes);

  EXPECT_EQ(input.readText(3), bytes.substr(0, 3));  // fills the read-ahead window
  input.copyBlockTo(sink, 100000);                   // starts inside the window, ends beyond it
  input.skip(50000);
  input.copyBlockTo(sink, 60000);  // runs past the end: the rest are zero bytes
  EXPECT_EQ(sink.text,
            bytes.substr(3, 100000) + bytes.substr(150003) + std::string(60000 - 49997, '\0'));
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

/// Bytes in memory that are found changed from the `changedAt`-th read on (counting from 1),
/// as if someone rewrote the file just before that read.
class ChangesAtRead final : public ReadFile {
 public:
  ChangesAtRead(std::string bytes, int changedAt)
      : file_(std::move(bytes)), changedAt_(changedAt) {}
  int64_t size() const override { return file_.size(); }
  ReadResult readAt(int64_t offset, std::span<char> dest) override {
    ++reads_;
    return file_.readAt(offset, dest);
  }
  bool changed() override { return reads_ >= changedAt_; }

 private:
  fakes::MemoryFile file_;
  int changedAt_;
  int reads_ = 0;
};

TEST(InputFile, EveryReadFindsTheFileAsItWasOpenedBeforeItsBytesGoOn) {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  struct Case {
    const char* what;
    std::function<void(InputFile&, WriteFile&)> read;  // the second read of the file is in it
  };
  const Case cases[] = {
      {"a short block that runs past the window",
       [](InputFile& input, WriteFile& sink) { input.copyBlockTo(sink, 1000); }},
      {"a long block, copied in one piece",
       [](InputFile& input, WriteFile& sink) { input.copyBlockTo(sink, 200000); }},
      {"a block read over", [](InputFile& input, WriteFile&) { input.readOver(1000); }},
      {"a name", [](InputFile& input, WriteFile&) { input.readText(1000); }},
      {"bytes read in place",
       [](InputFile& input, WriteFile&) {
         std::string dest(10, '\0');
         input.readAt(100000, dest);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputFile input(std::make_unique<ChangesAtRead>(bytes, 2));
    fakes::StringWriteFile sink;
    input.copyBlockTo(sink, 100);  // from the first read, which fills the window
    input.copyBlockTo(sink, 100);  // from the window: no read, so no change is found
    EXPECT_EQ(sink.text, bytes.substr(0, 200));
    EXPECT_EQ(failureSite([&] { c.read(input, sink); }), Site::InputChanged);
  }
}

}  // namespace
}  // namespace morvik
