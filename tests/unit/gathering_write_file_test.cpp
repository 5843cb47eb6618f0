/*
 * Sends small and large appends, a copy and zeros through a gathering writer, and checks that
 * small ones wait and all bytes arrive in call order.
 */
#include "output/gathering_write_file.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace morvik {
namespace {

TEST(GatheringWriteFile, KeepsTheOrderAndWritesSmallAppendsAtOnce) {
  auto recording = std::make_unique<fakes::StringWriteFile>();
  fakes::StringWriteFile& host = *recording;
  GatheringWriteFile file(std::move(recording));
  fakes::MemoryFile source("0123456789");

  for (char c : std::string("abc")) file.append(std::span<const char>(&c, 1));
  EXPECT_EQ(host.appends, 0);
  // Only the 3 bytes "789" lie between offset 7 and the source's end, so asking for 10 returns 3.
  EXPECT_EQ(file.appendFrom(source, 7, 10), 3);  // the gathered bytes go first
  file.appendZeros(2);
  file.append(std::string(GatheringWriteFile::kGather, 'L'));  // too large to gather
  file.append(std::span<const char>("z", 1));
  file.close();
  EXPECT_EQ(host.text,
            "abc789" + std::string(2, '\0') + std::string(GatheringWriteFile::kGather, 'L') + "z");
  EXPECT_TRUE(host.closed);
}

}  // namespace
}  // namespace morvik
