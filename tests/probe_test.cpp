/*
 * Probes an in-memory disk: a file that opens gives 0, a missing one its error number, 53.
 */
#include "input/probe.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace morvik {
namespace {

TEST(ProbeInput, GivesTheErrorNumberOfAFailedOpen) {
  fakes::MemoryFileSystem files;
  files.files = {{"GAME.EXE", "MZ"}};
  EXPECT_EQ(probeInput("GAME.EXE", files), 0);
  EXPECT_EQ(probeInput("MISSING.EXE", files), 53);
}

}  // namespace
}  // namespace morvik
