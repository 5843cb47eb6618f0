#include "app/driver.h"

#include <memory>
#include <new>

#include "app/command_tail.h"
#include "app/texts.h"
#include "archive/entry_name.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/transfer.h"
#include "archive/walk.h"
#include "input/probe.h"
#include "input/resolve_name.h"
#include "output/output_tree.h"

namespace morvik {
namespace {

/// The names a run works with, set once by the driver.
struct RunState {
  bool listOnly = false;
  std::string givenName;  // the argument as typed, upper case, quotes kept
  std::string inputName;  // the name the input is opened under
  std::string outputDir;
};

ExitStatus drive(std::string_view rawTail, const Host& host, Console& console) {
  const CommandTail tail = readCommandTail(rawTail);
  printBanner(console);
  if (tail.name.empty()) {
    printUsage(console);
    return kCompleted;
  }

  RunState run{tail.listOnly, tail.name, {}, {}};
  std::optional<std::string> resolved = resolveInputName(run.givenName, host.files);
  if (!resolved) {
    reportDriveOrPath(console, run.givenName);
    return kRefused;
  }
  run.inputName = std::move(*resolved);
  if (probeInput(run.inputName, host.files) != 0) {
    reportNotFound(console, run.givenName);
    return kRefused;
  }
  run.outputDir = outputDirFor(run.inputName);

  InputFile input(host.files.openRead(run.inputName));
  const Verdict verdict = validateAppendedData(input);
  if (!verdict.accepted()) {
    reportRejected(console, verdict.rejected == Verdict::Shown::GivenName ? run.givenName
                                                                          : run.inputName);
    return kRefused;
  }

  OutputTree out{run.listOnly, run.outputDir, host.files, host.interpreter};
  auto buffers = std::make_unique<ChunkBuffers>();
  const WalkTotals totals = walkEntries(input, verdict.dataStart, out, *buffers, console);
  return totals.notWritten > 0 ? kRefused : kCompleted;
}

}  // namespace

std::string outputDirFor(std::string_view inputName) {
  std::size_t dot = lastPositionOf(inputName, '.');
  return std::string(dot > 0 ? inputName.substr(0, dot - 1) : inputName) + ".dir";
}

ExitStatus runMorvik(std::string_view rawTail, const Host& host) {
  Console console(host.console);
  try {
    return drive(rawTail, host, console);
  } catch (const Failure& failure) {
    reportFailure(console, failure);
  } catch (const std::bad_alloc&) {
    reportFailure(console, Failure(ErrorNumber::OutOfMemory, Site::Start));
  }
  return kFailed;
}

}  // namespace morvik
