#include "app/driver.h"

#include <memory>
#include <new>
#include <variant>

#include "app/command_tail.h"
#include "app/console_report.h"
#include "app/json_report.h"
#include "app/options.h"
#include "app/problem_finder.h"
#include "app/request.h"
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

/// Option mode's mistakes: the line, a pointer to the help, and the status of a refusal.
ExitStatus complain(const Host& host, const std::string& line) {
  host.console.complain(line);
  host.console.complain("Try 'morvik --help'.");
  return kRefused;
}

/// How one run goes, in either mode: what was asked, and what the run made of it.
struct Run {
  Request request;
  std::string inputName;        // the name the input is opened under
  std::string outputDir;        // relative to the start directory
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
                   verdict.fault == Verdict::Fault::Trailer ? run.request.input : run.inputName);
    return;
  }

  BuiltinInterpreter interpreter(host.steps);
  std::unique_ptr<OutputTree> out;
  std::unique_ptr<Extraction> extraction;
  const Request& request = run.request;
  if (!request.list && !request.test) {
    if (request.outputDir) {
      host.files.enterOutputDirectory(*request.outputDir);
      run.outputDir.assign(1, '.');  // GCC 12 misreads a plain assignment (-Wrestrict)
    }
    if (run.decoding() != nullptr) run.outputDir = takeUtf8Names(run.outputDir);
    out = std::make_unique<OutputTree>(run.outputDir, host.files, interpreter);
    out->dosLimits = request.plain;
    extraction = std::make_unique<Extraction>(*out, request.skipExisting);
  }
  WalkSettings settings{extraction.get(), run.selection ? &*run.selection : nullptr,
                        run.decoding()};
  if (!request.test) {
    walkEntries(input, verdict.dataStart, settings, report);
    return;
  }
  ProblemFinder finder(report);
  walkEntries(input, verdict.dataStart, settings, finder);
}

void drivePlain(Run& run, const Host& host, Report& report, Console& console) {
  report.banner();
  const std::string& given = run.request.input;
  if (given.empty()) {
    printUsage(console);
    return;
  }
  std::optional<std::string> resolved = resolveInputName(given, host.files);
  if (!resolved) return report.refused(RefusalKind::DriveOrPath, given);
  run.inputName = std::move(*resolved);
  if (probeInput(run.inputName, host.files)) return report.refused(RefusalKind::NotFound, given);
  // A name with "/" is a path; its output directory goes in the current directory.
  run.outputDir = outputDirFor(run.inputName);
  walk(run, host, report);
}

void driveOptions(Run& run, const Host& host, Report& report) {
  report.banner();
  const std::string& given = run.request.input;
  std::optional<std::string> found = findOptionInput(given, host.files);
  if (!found) return report.refused(RefusalKind::NotFound, given);
  run.inputName = std::move(*found);
  run.outputDir = outputDirFor(run.inputName);
  walk(run, host, report);
}

/// The request of either command line; a status when the run ends there, for option mode's
/// help, version and mistakes.
std::variant<Request, ExitStatus> readRequest(const Invocation& invocation, const Host& host) {
  const std::vector<std::string> words =
      invocation.arguments ? *invocation.arguments : splitCommandTail(invocation.tail);
  if (words.empty() || !words.front().starts_with("--")) return readCommandTail(invocation.tail);

  auto parsed = parseOptions(words);
  if (const auto* error = std::get_if<OptionError>(&parsed)) return complain(host, error->message);
  Request request = std::get<Request>(std::move(parsed));
  if (request.action != Request::Action::Run) {
    std::string text = request.action == Request::Action::Help ? helpText()
                                                               : versionLine() + "\n";
    if (kHostLineEnd != "\n") {
      std::string ended;
      for (char c : text) ended += c == '\n' ? std::string(kHostLineEnd) : std::string(1, c);
      text = std::move(ended);
    }
    host.console.write(text);
    return kCompleted;
  }
  return request;
}

}  // namespace

ExitStatus runMorvik(const Invocation& invocation, const Host& host) {
  auto read = readRequest(invocation, host);
  if (const auto* ended = std::get_if<ExitStatus>(&read)) return *ended;
  Run run;
  run.request = std::get<Request>(std::move(read));
  const Request& request = run.request;
  if (request.charset) {
    run.codec = nameCodecFor(*request.charset);
    if (!run.codec) return complain(host, "morvik: unknown charset '" + *request.charset + "'");
  }
  // Stored names reach the host as its own names: decoded where the host takes UTF-8.
  if (!run.codec) run.codec = defaultNameCodec();
  if (!request.include.empty() || !request.exclude.empty()) {
    run.selection.emplace(request.include, request.exclude);
  }

  Console console(host.console, request.plain ? std::string_view("\r\n") : kHostLineEnd,
                  run.decoding() != nullptr);
  std::optional<JsonReport> json;
  std::optional<ConsoleReport> lines;
  if (request.json) json.emplace(host.console, !request.list && !request.test, request.quiet);
  else lines.emplace(console, request.quiet, request.plain);
  Tally tally(json ? static_cast<Report&>(*json) : *lines);
  try {
    try {
      if (request.plain) drivePlain(run, host, tally, console);
      else driveOptions(run, host, tally);
    } catch (const Failure& failure) {
      host.files.removeUnfinished();
      tally.failed(failure);
      if (!request.plain && failure.site == Site::InputChanged) {
        host.console.complain("morvik: " + request.input + ": the input changed while it was read");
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
