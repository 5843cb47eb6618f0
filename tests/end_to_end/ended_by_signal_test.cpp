// A run ended by a signal while its status line stands on a terminal: the built program, held
// while it shows the line, then signalled.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "fixture.h"
#include "sandbox.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

TEST(EndedBySignal, EverySignalThatEndsARunErasesItsStatusLine) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on this host";
#else
  const std::string big = patterned(std::size_t{64} << 20);
  Executable exe;
  exe.entries = {entry("first.bin", big), entry("second.bin", big), entry("last.txt", "last")};
  const std::string bytes = exe.bytes();
  constexpr std::string_view kErase = "\r\x1b[K";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Sandbox box;
    box.write("GAME.EXE", bytes);
    const fs::path output = box.work() / "GAME.dir";
    // Standard output a pipe, standard error a terminal: the status line is shown.
    Background run = box.start({"--", "GAME.EXE"}, true);
    ASSERT_EQ(run.unstarted, "");
    ::fcntl(run.terminal, F_SETFL, ::fcntl(run.terminal, F_GETFL) | O_NONBLOCK);
    std::string shown;
    auto showing = [&] {
      char buffer[4096];
      for (ssize_t got; (got = ::read(run.terminal, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<std::size_t>(got));
      }
      return shown.find("morvik: ") != std::string::npos;
    };
    // Held in the first entry past the first second of the run, so that the entry's end draws
    // the status line; then held again once it is shown, in the second entry.
    auto inFirst = [&] {
      std::error_code none;
      return fs::exists(output, none) && !fs::is_empty(output, none) &&
             !fs::exists(output / "first.bin", none);
    };
    if (holdWhen(run, inFirst) == Hold::Missed) {
      EXPECT_EQ(finish(run).status, 0);
      GTEST_SKIP() << "the run copied 64 MiB before it could be held";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ::kill(static_cast<pid_t>(run.pid), SIGCONT);
    if (holdWhen(run, showing) == Hold::Missed) {
      EXPECT_EQ(finish(run).status, 0);
      GTEST_SKIP() << "the run ended before its status line could be held";
    }
    ASSERT_FALSE(shown.ends_with(kErase)) << shown;
    ::kill(static_cast<pid_t>(run.pid), signal);
    ::kill(static_cast<pid_t>(run.pid), SIGCONT);
    // Once the run has ended its side of the terminal, reading it ends.
    ::fcntl(run.terminal, F_SETFL, ::fcntl(run.terminal, F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(run.terminal, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(finish(run).signal, signal);
    EXPECT_TRUE(shown.ends_with(kErase)) << testing::PrintToString(shown);
    EXPECT_FALSE(fs::exists(output / "second.bin"));
  }
#endif
}

}  // namespace
}  // namespace morvik
