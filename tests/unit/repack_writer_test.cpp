#include "archive/repack_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"

namespace morvik {
namespace {

/// Keeps each count it is told.
struct RecordingWatcher final : CopyWatcher {
  void copied(int64_t done) override { told.push_back(done); }
  std::vector<int64_t> told;
};

TEST(RepackWriter, WatchedALongFileGoesInPiecesEachToldOf) {
  constexpr int64_t kPiece = InputFile::kWatchedPiece;
  const std::string input(kPiece / 2, 'i');
  InputFile in(std::make_unique<fakes::MemoryFile>(input));
  std::string long_(2 * kPiece + 5, 'f');
  long_[kPiece] = 'x';  // a byte of the second piece, which must arrive where it was
  fakes::MemoryFile file(long_);
  fakes::MemoryFile same(input.substr(0, 3 << 20));
  fakes::StringWriteFile out;
  RecordingWatcher watcher;
  RepackWriter writer(in, out);
  writer.watch(&watcher);

  writer.appendFile(file, file.size());
  EXPECT_EQ(watcher.told, (std::vector<int64_t>{kPiece, 2 * kPiece, 2 * kPiece + 5}));
  EXPECT_EQ(out.text, long_);

  // A comparison tells of each of its reads, whether it copies or not.
  using Copying = RepackWriter::Copying;
  for (const Copying copying : {Copying::No, Copying::Yes}) {
    watcher.told.clear();
    EXPECT_TRUE(writer.compare(same, 0, same.size(), copying));
    EXPECT_EQ(watcher.told, (std::vector<int64_t>{1 << 20, 2 << 20, 3 << 20}));
  }
  EXPECT_EQ(out.text, long_ + input.substr(0, 3 << 20));
}

}  // namespace
}  // namespace morvik
