// JSON Lines read from a pipe while the run goes on: the built program, held in the middle of
// an entry.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixture.h"
#include "sandbox.h"

#ifndef _WIN32
#include <sys/types.h>

#include <csignal>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

// Three entries, the middle one large enough to stop the process inside it. What the pipe holds at
// that moment shows whether lines are passed on at once; what comes after the process goes on
// shows that the rest arrives complete and in order.
TEST(JsonOnAPipe, EachLineReachesTheReaderWholeAsSoonAsItIsMade) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("first.txt", "first"), entry("media\\big.bin", big),
                 entry("last.txt", "last")};
  Sandbox box;
  box.write("GAME.EXE", exe.bytes());
  Background run = box.start({"--json", "GAME.EXE"});
  ASSERT_EQ(run.unstarted, "");
  // Held while big.bin is being written: first.txt is done, nothing after it is.
  const fs::path media = box.work() / "GAME.dir" / "media";
  // A run too quick to be held proves nothing either way, so the test is skipped, but only after
  // its status shows that it did not fail.
  if (holdWhen(run, writing(media / "big.bin", big.size())) == Hold::Missed) {
    const Ending ending = finish(run);
    ASSERT_EQ(ending.status, 0) << "the run ended before big.bin's temp file was made";
    GTEST_SKIP() << "the run copied 64 MiB before it could be held";
  }
  const std::string held = readWritten(run.output);
  ASSERT_FALSE(held.empty()) << "first.txt's line is not on the pipe while the run goes on";
  // The first newline is also the last byte: exactly one line, with no part of the next.
  EXPECT_EQ(held.find('\n'), held.size() - 1) << held;
  // With exceptions turned off, bad JSON gives a discarded value that the next check can report.
  const nlohmann::json first = nlohmann::json::parse(held, nullptr, false);
  ASSERT_FALSE(first.is_discarded()) << held;
  EXPECT_EQ(first.value("type", ""), "entry");
  EXPECT_EQ(first.value("name", ""), "first.txt");
  EXPECT_EQ(first.value("written", false), true);

  ::kill(static_cast<pid_t>(run.pid), SIGCONT);
  // Has to come after SIGCONT: a stopped process keeps its end of the pipe open, and this read
  // would never end.
  const std::string rest = readToEnd(run.output);
  EXPECT_EQ(finish(run).status, 0);
  std::vector<std::string> types;
  // Takes only pieces closed by a newline. The summary has no name, so the null default gives
  // "summary null".
  for (std::size_t at = 0, end; (end = rest.find('\n', at)) != std::string::npos; at = end + 1) {
    nlohmann::json line = nlohmann::json::parse(rest.substr(at, end - at), nullptr, false);
    types.push_back(line.is_discarded() ? "?"
                                        : line.value("type", "") + " " +
                                              line.value("name", nlohmann::json()).dump());
  }
  EXPECT_EQ(types, (std::vector<std::string>{"entry \"media\\\\big.bin\"", "entry \"last.txt\"",
                                             "summary null"}));
  EXPECT_TRUE(rest.ends_with("\n"));
#endif
}

}  // namespace
}  // namespace morvik
