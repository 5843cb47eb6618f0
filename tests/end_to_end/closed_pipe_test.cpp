// A reader that closes the pipe on standard output while the run still writes to it (`| head
// -1`): the run ends at once and says nothing, with the status a POSIX shell tells of a
// process that SIGPIPE ended, on every host.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "sandbox.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <unistd.h>

#include <csignal>
#include <utility>
#endif

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

/// How a run whose reader went away ended.
struct Left {
  std::string read;  // what the reader took before it closed the pipe
  Ending ending;
  std::string err;  // standard error, where the host captures it (Windows)
};

/// Runs the program with standard output on a pipe whose reader takes the first `keep` bytes
/// and closes it.
Left runIntoAReaderThatLeaves(const Sandbox& box, const std::vector<std::string>& args,
                              std::size_t keep) {
  Left left;
#ifdef _WIN32
  // A named pipe, which the run opens by its name as its standard output.
  static int made = 0;
  const std::string name = "\\\\.\\pipe\\morvik-test-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(++made);
  HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    left.ending.status = -2;
    return left;
  }
  std::thread reader([&] {
    ConnectNamedPipe(pipe, nullptr);  // or the run is connected already
    char buffer[4096];
    DWORD got = 0;
    while (left.read.size() < keep &&
           ReadFile(pipe, buffer,
                    static_cast<DWORD>(std::min(sizeof buffer, keep - left.read.size())), &got,
                    nullptr) &&
           got > 0) {
      left.read.append(buffer, got);
    }
    CloseHandle(pipe);
  });
  RunOptions options;
  options.standardOutput = name;
  const Outcome outcome = box.run(args, options);
  reader.join();
  EXPECT_EQ(outcome.unstarted, "");
  left.ending.status = outcome.status;
  left.err = outcome.err;
#else
  Background run = box.start(args);
  EXPECT_EQ(run.unstarted, "");
  std::string buffer(keep, '\0');
  for (ssize_t got; left.read.size() < keep &&
                    (got = ::read(run.output, buffer.data(), keep - left.read.size())) > 0;) {
    left.read.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(std::exchange(run.output, -1));
  left.ending = finish(run);
#endif
  return left;
}

TEST(ClosedPipe, EndsTheRunAtOnceAndQuietly) {
  Executable exe;  // a report and data far longer than a pipe holds
  // 6000 lines of the plain report are some 130 KB: twice what a pipe holds.
  for (int i = 0; i < 6000; ++i)
    exe.entries.push_back(entry(fixture::numbered("f", i) + ".txt", "x"));
  exe.entries.push_back(entry("big.bin", std::string(std::size_t{8} << 20, 'b')));
  struct Case {
    std::vector<std::string> args;
    std::string first;  // what the reader takes
  };
  const Case cases[] = {
      {{"--json", "--list", "GAME.EXE"}, "{\"type\":\"entry\",\"name\":\"f0.txt\""},
      {{"-L", "GAME.EXE"}, "MORVIK 1.0"},
      {{"--stdout", "GAME.EXE"}, "xxxxxxxxxx"},
      {{"--json", "GAME.EXE"}, "{\"type\":\"entry\",\"name\":\"f0.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Sandbox box;
    box.write("GAME.EXE", exe.bytes());
    const Left left = runIntoAReaderThatLeaves(box, c.args, c.first.size());
    EXPECT_EQ(left.read, c.first);
#ifdef _WIN32
    EXPECT_EQ(left.ending.status, 141);
    EXPECT_EQ(left.err, "");
#else
    // As cat and tar do: by SIGPIPE, or with status 2 where the run was started ignoring it.
    EXPECT_TRUE(left.ending.signal == SIGPIPE || left.ending.status == 2)
        << left.ending.signal << " " << left.ending.status;
#endif
    for (const auto& [path, bytes] : box.tree()) {
      EXPECT_FALSE(path.ends_with(".tmp")) << "left unfinished: " << path;
    }
  }
}

}  // namespace
}  // namespace morvik
