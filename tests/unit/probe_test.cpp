#include "input/probe.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace morvik {
namespace {

TEST(ProbeInput, GivesWhyAnOpenFailed) {
  fakes::MemoryFileSystem files;
  files.files = {{"GAME.EXE", "MZ"}};
  EXPECT_EQ(probeInput("GAME.EXE", files), std::nullopt);
  const std::optional<Failure> missing = probeInput("MISSING.EXE", files);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->number, ErrorNumber::FileNotFound);
}

}  // namespace
}  // namespace morvik
