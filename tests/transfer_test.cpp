#include "archive/transfer.h"

#include <gtest/gtest.h>

#include <limits>

#include "fakes.h"
#include "host/gathering_write_file.h"

namespace morvik {
namespace {

TEST(ChunkCounts, LadderOfTenThousandsThenDigits) {
  using Counts = std::array<int32_t, 5>;
  const std::pair<int32_t, Counts> cases[] = {
      {0, {0, 0, 0, 0, 0}},
      {345, {0, 0, 3, 4, 5}},
      {9999, {0, 9, 9, 9, 9}},
      {10000, {1, 0, 0, 0, 0}},
      {123456, {12, 3, 4, 5, 6}},
      {std::numeric_limits<int32_t>::max(), {214748, 3, 6, 4, 7}},
      {-5, {0, 0, 0, 0, 0}},  // a negative length consumes nothing
  };
  for (const auto& [length, counts] : cases) {
    EXPECT_EQ(chunkCounts(length), counts) << length;
    int64_t total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) total += int64_t{counts[i]} * kChunkSizes[i];
    EXPECT_EQ(total, std::max(length, 0));
  }
}

struct TransferRig {
  fakes::MemoryFileSystem disk;
  fakes::RecordingInterpreter interpreter{&disk};
  OutputTree out{false, "GAME.dir", disk, interpreter};
  ChunkBuffers buffers;
};

TEST(CopyEntryData, WritesExactlyTheEntrysBytesAndZerosPastTheEnd) {
  TransferRig rig;
  const std::string data = std::string(12345, 'd') + "tail";
  InputFile input(std::make_unique<fakes::MemoryFile>(data + "NEXT"));
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "a.bin", 12349), Transfer::Written);
  EXPECT_EQ(rig.disk.files.at("GAME.dir\\a.bin"), data);
  EXPECT_EQ(input.currentOffset(), 12349);

  // The input ends inside the next entry: it still gets its length, padded with zero bytes.
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "b.bin", 7), Transfer::Written);
  EXPECT_EQ(rig.disk.files.at("GAME.dir\\b.bin"), std::string("NEXT\0\0\0", 7));
  EXPECT_EQ(input.currentOffset(), 12353);
  EXPECT_EQ(rig.disk.files.size(), 2u);  // no temp file is left
}

TEST(GatheringWriteFile, KeepsTheOrderAndWritesSmallAppendsAtOnce) {
  auto recording = std::make_unique<fakes::StringWriteFile>();
  fakes::StringWriteFile& host = *recording;
  GatheringWriteFile file(std::move(recording));
  fakes::MemoryFile source("0123456789");

  for (char c : std::string("abc")) file.append(std::span<const char>(&c, 1));
  EXPECT_EQ(host.appends, 0);
  EXPECT_EQ(file.appendFrom(source, 7, 10), 3);  // the gathered bytes go first
  file.appendZeros(2);
  file.append(std::string(GatheringWriteFile::kGather, 'L'));  // too large to gather
  file.append(std::span<const char>("z", 1));
  file.close();
  EXPECT_EQ(host.text, "abc789" + std::string(2, '\0') +
                           std::string(GatheringWriteFile::kGather, 'L') + "z");
  EXPECT_TRUE(host.closed);
}

TEST(CopyEntryData, OnlyReadsInListModeAndForUnsafeNames) {
  TransferRig rig;
  InputFile input(std::make_unique<fakes::MemoryFile>(std::string(50, 'x')));
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "..\\evil", 20), Transfer::UnsafeName);
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "", 5), Transfer::UnsafeName);
  rig.out.listOnly = true;
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "fine.txt", 20), Transfer::Listed);
  EXPECT_EQ(input.currentOffset(), 45);
  EXPECT_TRUE(rig.interpreter.lines.empty());
  EXPECT_TRUE(rig.disk.files.empty());
}

TEST(CopyEntryData, ReportsACopyThatMadeNoFile) {
  TransferRig rig;
  rig.interpreter.failing = {"copy/b tmp.tmp \"media\\x.bmp\">nul"};
  InputFile input(std::make_unique<fakes::MemoryFile>("abc"));
  EXPECT_EQ(copyEntryData(input, rig.buffers, rig.out, "media\\x.bmp", 3), Transfer::CopyFailed);
  EXPECT_TRUE(rig.disk.files.empty());
  EXPECT_EQ(rig.disk.cwd, "");
}

}  // namespace
}  // namespace morvik
