#include "app/driver.h"

#include <memory>
#include <new>
#include <variant>

#include "app/command_tail.h"
#include "app/console_report.h"
#include "app/json_report.h"
#include "app/options.h"
#include "app/problem_finder.h"
#include "app/texts.h"
#include "app/walk.h"
#include "app/windows_command_line.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "input/output_dir.h"
#include "input/probe.h"
#include "input/resolve_name.h"
#include "names/name_codec.h"
#include "output/extraction.h"

namespace morvik {
namespace {

/// How one run goes, in either mode.
struct Run {
  bool plain = true;            // the DOS command line, report and key wait
  bool listOnly = false;
  bool test = false;
  bool skipExisting = false;
  bool quiet = false;
  bool json = false;
  std::string givenName;        // the input as typed: upper case and quotes kept in plain mode
  std::string inputName;        // the name the input is opened under
  std::string outputDir;        // relative to the start directory
  std::optional<std::string> outputInto;  // --output-dir: entries go straight into it
  std::unique_ptr<NameCodec> codec;
  std::optional<Selection> selection;

  /// The codec when it decodes names, else none: names then stay bytes.
  const NameCodec* decoding() const { return codec && codec->decodes() ? codec.get() : nullptr; }
};

void walk(Run& run, const Host& host, Report& report) {
  InputFile input(host.files.openRead(run.inputName));
  const Verdict verdict = validateAppendedData(input);
  if (!verdict.accepted()) {
    // A bad trailer shows the name as typed, a bad lead record the name opened.
    report.refused(RefusalKind::NotDarkBasic,
                   verdict.fault == Verdict::Fault::Trailer ? run.givenName : run.inputName);
    return;
  }

  BuiltinInterpreter interpreter(host.steps);
  std::unique_ptr<OutputTree> out;
  std::unique_ptr<Extraction> extraction;
  if (!run.listOnly && !run.test) {
    if (run.outputInto) {
      host.files.enterOutputDirectory(*run.outputInto);
      run.outputDir.assign(1, '.');  // GCC 12 misreads a plain assignment (-Wrestrict)
    }
    if (run.decoding() != nullptr) run.outputDir = takeUtf8Names(run.outputDir);
    out = std::make_unique<OutputTree>(run.outputDir, host.files, interpreter);
    out->dosLimits = run.plain;
    extraction = std::make_unique<Extraction>(*out, run.skipExisting);
  }
  WalkSettings settings{extraction.get(), run.selection ? &*run.selection : nullptr,
                        run.decoding()};
  if (!run.test) {
    walkEntries(input, verdict.dataStart, settings, report);
    return;
  }
  ProblemFinder finder(report);
  walkEntries(input, verdict.dataStart, settings, finder);
}

void drivePlain(Run& run, std::string_view rawTail, const Host& host, Report& report,
                Console& console) {
  const CommandTail tail = readCommandTail(rawTail);
  report.banner();
  if (tail.name.empty()) {
    printUsage(console);
    return;
  }
  run.listOnly = tail.listOnly;
  run.givenName = tail.name;
  std::optional<std::string> resolved = resolveInputName(run.givenName, host.files);
  if (!resolved) return report.refused(RefusalKind::DriveOrPath, run.givenName);
  run.inputName = std::move(*resolved);
  if (probeInput(run.inputName, host.files) != 0) {
    return report.refused(RefusalKind::NotFound, run.givenName);
  }
  // A name with "/" is a path; its output directory goes in the current directory.
  run.outputDir = outputDirFor(run.inputName);
  walk(run, host, report);
}

void driveOptions(Run& run, const Options& options, const Host& host, Report& report) {
  report.banner();
  run.givenName = options.input;
  std::optional<std::string> found = findOptionInput(options.input, host.files);
  if (!found) return report.refused(RefusalKind::NotFound, run.givenName);
  run.inputName = std::move(*found);
  run.outputDir = outputDirFor(run.inputName);
  walk(run, host, report);
}

/// Reads option mode's words into `run`; a status when the run ends there.
std::optional<ExitStatus> readOptions(Run& run, const std::vector<std::string>& words,
                                      const Host& host, Options& options) {
  auto complain = [&](const std::string& line) {
    host.console.complain(line);
    host.console.complain("Try 'morvik --help'.");
    return kRefused;
  };
  auto parsed = parseOptions(words);
  if (const auto* error = std::get_if<OptionError>(&parsed)) return complain(error->message);
  options = std::get<Options>(std::move(parsed));
  if (options.action != Options::Action::Run) {
    std::string text = options.action == Options::Action::Help ? helpText()
                                                               : versionLine() + "\n";
    if (kHostLineEnd != "\n") {
      std::string ended;
      for (char c : text) ended += c == '\n' ? std::string(kHostLineEnd) : std::string(1, c);
      text = std::move(ended);
    }
    host.console.write(text);
    return kCompleted;
  }
  run.plain = false;
  run.listOnly = options.list;
  run.test = options.test;
  run.skipExisting = options.skipExisting;
  run.quiet = options.quiet;
  run.json = options.json;
  run.outputInto = options.outputDir;
  if (options.charset) {
    run.codec = nameCodecFor(*options.charset);
    if (!run.codec) return complain("morvik: unknown charset '" + *options.charset + "'");
  }
  if (!options.include.empty() || !options.exclude.empty()) {
    run.selection.emplace(options.include, options.exclude);
  }
  return std::nullopt;
}

}  // namespace

ExitStatus runMorvik(const Invocation& invocation, const Host& host) {
  const std::vector<std::string> words =
      invocation.arguments ? *invocation.arguments : splitCommandTail(invocation.tail);
  Run run;
  Options options;
  const bool optionMode = !words.empty() && words.front().starts_with("--");
  if (optionMode) {
    if (std::optional<ExitStatus> ended = readOptions(run, words, host, options)) return *ended;
  }
  // Stored names reach the host as its own names: decoded where the host takes UTF-8.
  if (!run.codec) run.codec = defaultNameCodec();

  Console console(host.console, run.plain ? std::string_view("\r\n") : kHostLineEnd,
                  run.decoding() != nullptr);
  std::optional<JsonReport> json;
  std::optional<ConsoleReport> lines;
  if (run.json) json.emplace(host.console, !run.listOnly && !run.test, run.quiet);
  else lines.emplace(console, run.quiet, run.plain);
  Tally tally(json ? static_cast<Report&>(*json) : *lines);
  try {
    try {
      if (optionMode) driveOptions(run, options, host, tally);
      else drivePlain(run, invocation.tail, host, tally, console);
    } catch (const Failure& failure) {
      host.files.removeUnfinished();
      tally.failed(failure);
      if (!run.plain && failure.site == Site::InputChanged) {
        host.console.complain("morvik: " + run.givenName + ": the input changed while it was read");
      }
    } catch (const std::bad_alloc&) {
      host.files.removeUnfinished();
      tally.failed(Failure(ErrorNumber::OutOfMemory, Site::Start));
    }
    host.console.flush();
    return tally.status();
  } catch (const ReportLost& lost) {
    host.files.removeUnfinished();
    host.console.complain("morvik: the report could not be written: " + lost.cause);
    return kFailed;
  }
}

}  // namespace morvik
