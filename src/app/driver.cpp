#include "app/driver.h"

#include <memory>
#include <new>

#include "app/command_tail.h"
#include "app/console_report.h"
#include "app/texts.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/walk.h"
#include "input/probe.h"
#include "input/resolve_name.h"
#include "output/extraction.h"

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

  ConsoleReport report(console, false);
  std::unique_ptr<OutputTree> out;
  std::unique_ptr<Extraction> extraction;
  if (!run.listOnly) {
    out = std::make_unique<OutputTree>(run.outputDir, host.files, host.interpreter);
    extraction = std::make_unique<Extraction>(*out, false);
  }
  const WalkTotals totals = walkEntries(input, verdict.dataStart, extraction.get(), report);
  return totals.exitStatus() == 0 ? kCompleted : kRefused;
}

}  // namespace

std::string outputDirFor(std::string_view inputName) {
  std::size_t dot = inputName.rfind('.');
  return std::string(inputName.substr(0, dot)) + ".dir";
}

ExitStatus runMorvik(std::string_view rawTail, const Host& host) {
  Console console(host.console);
  try {
    ExitStatus status = kFailed;
    try {
      status = drive(rawTail, host, console);
    } catch (const Failure& failure) {
      host.files.removeUnfinished();
      reportFailure(console, failure);
    } catch (const std::bad_alloc&) {
      host.files.removeUnfinished();
      reportFailure(console, Failure(ErrorNumber::OutOfMemory, Site::Start));
    }
    host.console.flush();
    return status;
  } catch (const ReportLost& lost) {
    host.files.removeUnfinished();
    host.console.complain("morvik: the report could not be written: " + lost.cause);
    return kFailed;
  }
}

}  // namespace morvik
