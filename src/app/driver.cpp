#include "app/driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <variant>

#include "app/command_tail.h"
#include "app/console_report.h"
#include "app/dropped_game.h"
#include "app/json_report.h"
#include "app/kept_files.h"
#include "app/options.h"
#include "app/problem_finder.h"
#include "app/progress.h"
#include "app/repack_words.h"
#include "app/report_format.h"
#include "app/request.h"
#include "app/summary_notes.h"
#include "app/texts.h"
#include "app/walk.h"
#include "app/windows_command_line.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "input/probe.h"
#include "input/resolve_name.h"
#include "names/case_fold.h"
#include "names/name_codec.h"
#include "output/extraction.h"
#include "output/output_dir.h"
#include "output/standard_output_sink.h"
#include "repack/repack.h"

namespace morvik {
namespace {

/// Option mode's mistakes: the line, a pointer to the help, and the status of a refusal.
ExitStatus complain(const Host& host, const std::string& line) {
  host.console.complain(line);
  host.console.complain("Try 'morvik --help'.");
  return kTrouble;
}

/// Extract mode's output side: the interpreter of the command lines, the output tree and the
/// extraction into it.
struct ExtractionSide {
  ExtractionSide(std::string shown, std::string outputDir, const Host& host)
      : shown(std::move(shown)),
        interpreter(host.steps),
        out(std::move(outputDir), host.outputFiles, interpreter) {}

  std::string shown;  // the output directory as the user names it
  BuiltinInterpreter interpreter;
  OutputTree out;
  std::optional<Extraction> extraction;  // made once the tree is set up
};

/// --stdout's output side: the entries' bytes go to standard output.
struct StdoutSide {
  explicit StdoutSide(std::unique_ptr<WriteFile> file) : file(std::move(file)), sink(*this->file) {}

  std::unique_ptr<WriteFile> file;
  StandardOutputSink sink;
};

/// How one run goes, in either mode: what was asked, and what the run made of it.
struct Run {
  /// The run of `input`, one of the request's: neither is copied, whose inputs may be many.
  Run(const Request& request, const std::string& input)
      : request(request),
        input(input),
        codec(request.charset ? nameCodecFor(*request.charset) : nullptr) {
    // Stored names reach the host as its own names: decoded where the host takes UTF-8.
    if (!codec) codec = defaultNameCodec();
    if (!request.include.empty() || !request.exclude.empty()) {
      selection.emplace(request.include, request.exclude);
    }
    const RepackRequest* repack = request.as<RepackRequest>();
    if (repack && !repack->remove.empty()) {
      removal.emplace(repack->remove, std::vector<std::string>{});
    }
  }

  const Request& request;
  const std::string& input;  // as given
  std::string inputName;     // the name the input is opened under
  std::string outputDir;     // relative to the start directory
  std::unique_ptr<NameCodec> codec;
  std::optional<Selection> selection;
  std::optional<Selection> removal;          // --remove: each pattern an include pattern of its own
  std::optional<ExtractionSide> extracting;  // extract mode, once the output side is opened
  std::optional<StdoutSide> toStdout;        // --stdout, once standard output is opened

  /// The codec when it decodes names, else none: names then stay bytes.
  const NameCodec* decoding() const { return codec && codec->decodes() ? codec.get() : nullptr; }
  /// Extract mode's output directory as the user names it: the one asked for, else the input's.
  std::string shownOutputDir() const {
    const ExtractRequest* extract = request.as<ExtractRequest>();
    return extract && extract->outputDir ? *extract->outputDir : outputDir;
  }
};

/// The cause of a failure in the host's words where the host gave one.
std::string causeOf(const Failure& failure) {
  if (failure.site == Site::InputChanged) return "the input changed while it was read";
  if (failure.site == Site::TreeChanged) return "the file changed while it was read";
  if (failure.cause == Cause::NotRegularFile) return "not a regular file";
  if (failure.cause == Cause::IsDirectory) return "Is a directory";
  if (failure.detail != 0) return hostErrorText(failure.detail);
  return std::string(messageFor(failure.number));
}

/// Why option mode cannot take an input that it could not open, the same on every host.
RefusalKind refusalFor(const Failure& failure) {
  if (failure.cause == Cause::NotRegularFile) return RefusalKind::NotRegular;
  if (failure.cause == Cause::IsDirectory) return RefusalKind::IsDirectory;
  switch (failure.number) {
    case ErrorNumber::FileNotFound:
    case ErrorNumber::PathNotFound: return RefusalKind::NotFound;
    case ErrorNumber::PermissionDenied: return RefusalKind::PermissionDenied;
    default: return RefusalKind::CannotOpen;
  }
}

/// Option mode's refusal of a failure that a path the user named gives before the run has
/// begun on its entries: the output directory, a repack's tree or the place of its new file
/// that names nothing, or something else than it must, or what the user may not use. None for
/// a failure that ends a run under way, or that the host's resources give (too many open
/// files, a read error).
std::optional<RefusalKind> refusalOf(const Run& run, const Failure& failure) {
  if (run.request.plain) return std::nullopt;
  const bool repacking = run.request.mode() == Mode::Repack;
  switch (failure.site) {
    case Site::OutputDirectory: break;
    case Site::TreeRead:
      // Below the tree, a file or a directory of it: the repack is under way.
      if (!repacking || failure.path != run.request.as<RepackRequest>()->tree) return std::nullopt;
      break;
    case Site::TempOpen:
      if (!repacking) return std::nullopt;
      // The name of a directory ("NEW/", ".").
      if (failure.number == ErrorNumber::BadFileName) return RefusalKind::IsDirectory;
      break;
    default: return std::nullopt;
  }
  const RefusalKind kind = refusalFor(failure);
  if (kind == RefusalKind::CannotOpen) return std::nullopt;
  return kind;
}

/// Extract mode's output side, for the output directory named by the run.
void openOutput(Run& run, const Host& host, SummaryNotes& notes) {
  const Request& request = run.request;
  const ExtractRequest& asked = *request.as<ExtractRequest>();
  const std::string shown = run.shownOutputDir();
  // Option mode makes and enters its output directory at once, so that what stands in the
  // way is told in the host's words; plain mode makes it through its command lines.
  bool made = false;  // the run made the output directory
  if (!request.plain || asked.outputDir) {
    made = host.files.enterOutputDirectory(shown);
    run.outputDir.assign(1, '.');  // GCC 12 misreads a plain assignment (-Wrestrict)
  }
  notes.madeOutputDir(shown);
  if (run.decoding() != nullptr) run.outputDir = host.takeUtf8Names(run.outputDir);
  ExtractionSide& side = run.extracting.emplace(shown, run.outputDir, host);
  OutputTree& out = side.out;
  out.shown = shown;
  out.separator = host.traits.separator;
  // Respelt as UTF-8 for the host, the name counts as many bytes as it takes as stored.
  if (const NameCodec* codec = run.decoding()) {
    out.outputDirStoredLength = codec->encode(run.outputDir).value_or(run.outputDir).size();
  }
  out.dosLimits = request.plain;
  out.outputDirMade = made;
  out.caseBlindNames = host.traits.ignoresCase;
  if (!request.plain) {
    // The output directory's own name takes its part of the path.
    // A part is as long as the file system that holds the output directory lets it be, where
    // the host can ask it: 255 characters of two bytes each fit on FAT.
    NameLimits limits = host.traits.limits;
    if (const std::optional<NameLimits> asked = host.files.nameLimitsAt(out.outputDir)) {
      limits.part = asked->part;
      limits.utf16 = asked->utf16;
    }
    limits.path -= std::min(limits.path, shown.size() + 1);
    out.limits = limits;
  }
  side.extraction.emplace(out, asked.existing);
}

void readInput(Run& run, const Host& host, SummaryNotes& report) {
  const Request& request = run.request;
  InputFile input(host.files.openRead(run.inputName));
  const Verdict verdict = validateAppendedData(input);
  if (!verdict.accepted()) {
    // A bad trailer shows the name as typed, a bad lead record the name opened.
    report.refused(RefusalKind::NotDarkBasic,
                   verdict.fault == Verdict::Fault::Trailer ? run.input : run.inputName,
                   {run.input, kNotDarkBasic});
    return;
  }

  if (request.mode() == Mode::ToStdout) {
    run.toStdout.emplace(host.files.openStandardOutput());
  } else if (request.mode() == Mode::Extract) {
    openOutput(run, host, report);
  }
  EntrySink* sink = run.toStdout     ? static_cast<EntrySink*>(&run.toStdout->sink)
                    : run.extracting ? static_cast<EntrySink*>(&*run.extracting->extraction)
                                     : nullptr;
  const WalkSettings settings{.sink = sink,
                              .selection = run.selection ? &*run.selection : nullptr,
                              .codec = run.decoding(),
                              .readData = request.mode() == Mode::Test,
                              .unreadable = request.plain ? RecordReader::Unreadable::EndsRun
                                                          : RecordReader::Unreadable::EndsRecords};
  // A status line on a terminal while entries are written or read through; a listing is
  // over at once.
  std::optional<Progress> progress;
  if (!request.plain && !request.quiet && !request.json && request.mode() != Mode::List &&
      host.console.canShowStatus()) {
    progress.emplace(report, host.console, input.fileLength());
    input.watch(&*progress);
  }
  Report& shown = progress ? static_cast<Report&>(*progress) : report;
  // What an extraction kept of the user's files is told by their paths.
  std::optional<KeptFiles> kept;
  if (run.extracting && !request.plain) {
    kept.emplace(shown, run.extracting->shown, host.traits.separator);
  }
  Report& told = kept ? static_cast<Report&>(*kept) : shown;
  if (request.mode() != Mode::Test) {
    walkEntries(input, verdict.dataStart, settings, told);
    return;
  }
  ProblemFinder finder(told, run.outputDir, host.traits.limits);
  walkEntries(input, verdict.dataStart, settings, finder);
}

void drivePlain(Run& run, const Host& host, SummaryNotes& report, Console& console) {
  report.banner();
  const std::string& given = run.input;
  if (given.empty()) {
    printUsage(console);
    host.console.flush();
    host.console.complain("Option mode, with a long option first: see 'morvik --help'.");
    return;
  }
  // A name that looks like options may have been meant as them.
  const auto refuse = [&](RefusalKind kind) {
    report.refused(kind, given, {});
    if (looksLikeOptions(given)) host.console.complain("Try 'morvik --help'.");
  };
  std::optional<std::string> resolved = resolveInputName(given, host.files);
  if (!resolved) return refuse(RefusalKind::DriveOrPath);
  run.inputName = std::move(*resolved);
  if (probeInput(run.inputName, host.files)) return refuse(RefusalKind::NotFound);
  // A name with "/" is a path; its output directory goes in the current directory.
  run.outputDir = outputDirFor(run.inputName);
  readInput(run, host, report);
}

/// The input written anew from its edited tree.
void repack(Run& run, const Host& host, Report& report) {
  const Request& request = run.request;
  RepackSettings settings(*request.as<RepackRequest>());
  settings.input = run.input;
  std::unique_ptr<ReadFile> input = host.files.openRead(run.inputName);
  std::vector<std::string> paths{settings.tree, settings.output};
  // Where names are decoded, the host takes them as UTF-8 from here on: the input is opened
  // under its name as given, the tree and the new file under their names respelt.
  if (run.decoding() != nullptr) paths = host.takeUtf8Names(paths);
  settings.tree = paths[0];
  settings.output = paths[1];
  settings.decoding = run.decoding();
  settings.names = run.codec.get();
  settings.selection = run.selection ? &*run.selection : nullptr;
  settings.removal = run.removal ? &*run.removal : nullptr;
  settings.host = host.traits;
  // A status line on a terminal while the new file is written, as for an extraction.
  std::optional<Progress> progress;
  if (!request.quiet && !request.json && host.console.canShowStatus()) {
    progress.emplace(report, host.console, input->size());
    settings.watcher = &*progress;
  }
  try {
    // Without a charset, names are decoded as windows-1252 or not at all (and then never
    // fail).
    RepackWords words(progress ? *progress : report, settings.input,
                      request.charset.value_or("windows-1252"));
    repackInput(settings, std::move(input), host.files, words);
  } catch (Failure& failure) {
    // The tree itself, or the new file; the input's own steps are the input's.
    switch (failure.site) {
      case Site::TreeRead:
      case Site::TreeChanged: failure.concerns(request.as<RepackRequest>()->tree); break;
      case Site::TempOpen:
      case Site::TempWrite:
      case Site::TempClose:
      case Site::TempMove:
      case Site::TempDelete: failure.concerns(request.as<RepackRequest>()->output); break;
      default: break;
    }
    throw;
  }
}

/// `usedOutputs`: the output directories of the request's earlier inputs.
void driveOptions(Run& run, const Host& host, SummaryNotes& report,
                  std::set<std::string>& usedOutputs) {
  report.banner();
  const Request& request = run.request;
  const std::string& given = run.input;
  std::optional<std::string> found = findOptionInput(given, host.files);
  if (!found) {
    const std::optional<Failure> why = probeInput(given, host.files);
    const std::string cause = why ? causeOf(*why) : "No such file or directory";
    return report.refused(why ? refusalFor(*why) : RefusalKind::NotFound, given, {given, cause});
  }
  run.inputName = std::move(*found);
  if (request.mode() == Mode::Repack) return repack(run, host, report);
  run.outputDir = outputDirFor(run.inputName);
  // Names found by a look-up can lead two inputs to one directory, which the words did not show.
  if (request.mode() == Mode::Extract && !usedOutputs.insert(foldCase(run.outputDir)).second) {
    const std::string cause = "its output directory " + run.outputDir + " is an earlier input's";
    return report.refused(RefusalKind::OutputTaken, given, {given, cause});
  }
  readInput(run, host, report);
}

/// Ends the run through the failure report, naming the path and the entry it happened at; in
/// option mode, a failure before the run has begun is the refusal of the input, naming the path.
void fail(const Run& run, const Failure& failure, Report& report) {
  const std::string& path = failure.path.empty() ? run.input : failure.path;
  const std::string cause = causeOf(failure);
  if (const std::optional<RefusalKind> kind = refusalOf(run, failure)) {
    return report.refused(*kind, run.input, {path, cause});
  }
  const FailedEntry entry = failure.entry.value_or(FailedEntry{-1, {}});
  report.failed(failure, {path, cause, entry.name, entry.index});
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
    std::string text = request.action == Request::Action::Help ? helpText() : versionText();
    if (host.traits.lineEnd != "\n") {
      std::string ended;
      for (char c : text) ended += c == '\n' ? std::string(host.traits.lineEnd) : std::string(1, c);
      text = std::move(ended);
    }
    host.console.write(text);
    return kCompleted;
  }
  return request;
}

/// How one input's run ended: its status, and whether its report got to the summary.
struct InputEnd {
  ExitStatus status;
  bool summarised;
};

/// Where an input stands among the request's: of several, each report is headed by its
/// input's name, and each but the first's set off by an empty line.
enum class Heading { None, First, Later };

/// One input's run, start to end.
InputEnd runInput(const Request& request, const std::string& input, const Host& host,
                  Heading heading, std::set<std::string>& usedOutputs) {
  Run run(request, input);
  const bool several = heading != Heading::None;

  // Decoded names are UTF-8, names kept as stored the host's own text: the console reads the
  // whole run's text so, standard error's lines included.
  const TextSpelling spelling =
      run.decoding() != nullptr ? TextSpelling::Utf8 : TextSpelling::HostCodePage;
  host.console.spellText(spelling);
  Console console(host.console, request.plain ? std::string_view("\r\n") : host.traits.lineEnd,
                  spelling, request.plain ? Console::Columns::Broken : Console::Columns::Free);
  std::optional<JsonReport> json;
  std::optional<ConsoleReport> lines;
  // Names kept as the host's bytes are its text in its own code page.
  const std::unique_ptr<NameCodec> hostText = request.charset ? nullptr : hostTextCodec();
  const Quiet quiet = request.quiet ? Quiet::Yes : Quiet::No;
  if (request.json) {
    using JsonRun = JsonReport::Run;
    json.emplace(host.console, request.readsOnly() ? JsonRun::ReadsOnly : JsonRun::Writes, quiet,
                 several ? input : std::string(), host.traits.separator, hostText.get());
  } else {
    using Lines = ConsoleReport::Lines;
    const Lines shown = request.mode() == Mode::ToStdout                ? Lines::None
                        : request.quiet && request.mode() == Mode::List ? Lines::Names
                                                                        : Lines::Entries;
    using Words = ConsoleReport::Words;
    lines.emplace(console, quiet, request.plain ? Words::Dos : Words::Options, shown);
    if (several) {
      if (heading == Heading::Later) console.endLine();
      console.line(visibleName(input) + ":");
    }
  }
  Tally tally(json ? static_cast<Report&>(*json) : *lines);
  SummaryNotes report(
      tally, request.charset ? charsetName(*codePageOf(*request.charset)) : defaultCharsetName(),
      run.selection ? &*run.selection : nullptr, run.removal ? &*run.removal : nullptr,
      request.plain);
  try {
    if (request.plain)
      drivePlain(run, host, report, console);
    else
      driveOptions(run, host, report, usedOutputs);
  } catch (const Failure& failure) {
    host.files.removeUnfinished();
    fail(run, failure, report);
  } catch (const std::bad_alloc&) {
    host.files.removeUnfinished();
    fail(run, Failure(ErrorNumber::OutOfMemory, Site::Start), report);
  }
  host.console.flush();
  return {tally.status(), tally.summarised()};
}

/// The run of a request, each of its inputs in turn.
ExitStatus runRequest(const Request& request, const Host& host) {
  if (request.charset && !nameCodecFor(*request.charset)) {
    if (codePageOf(*request.charset)) {
      return complain(host,
                      "morvik: charset '" + *request.charset + "' has no converter on this system");
    }
    return complain(host,
                    "morvik: unknown charset '" + *request.charset + "'; known: " + charsetNames());
  }
  const std::vector<std::string>& inputs = request.inputs;
  ExitStatus worst = kCompleted;
  std::set<std::string> usedOutputs;
  std::size_t at = 0;  // the input being run
  // A JSON report ends with the process's status: its one summary, or an end object.
  bool summarised = false;
  const auto ended = [&](ExitStatus status) {
    if (request.json && (inputs.size() > 1 || !summarised)) writeJsonEnd(host.console, status);
    return status;
  };
  try {
    try {
      // Each input in turn from the start directory; one's trouble does not stop the next.
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        at = i;
        const Heading heading = inputs.size() == 1 ? Heading::None
                                : i == 0           ? Heading::First
                                                   : Heading::Later;
        const InputEnd end = runInput(request, inputs[i], host, heading, usedOutputs);
        worst = std::max(worst, end.status);
        summarised = end.summarised;
        host.files.leaveOutputDirectory();
      }
      return ended(worst);
    } catch (const Failure& failure) {
      // The start directory could not be entered again for the next input.
      host.console.complain("morvik: " + inputs[at] + ": " + causeOf(failure));
      summarised = false;
      return ended(kTrouble);
    }
  } catch (const ReportLost& lost) {
    host.files.removeUnfinished();
    host.console.complain("morvik: the report could not be written: " + lost.cause);
    return kTrouble;
  }
}

/// The code page to offer for a dropped game's names, as offeredCharset tells it; none when
/// the game cannot be read, which its run then tells.
std::optional<std::string> charsetForDroppedGame(const std::string& path, const Host& host) {
  try {
    InputFile input(host.files.openRead(path));
    return offeredCharset(input, defaultCharsetName());
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace

ExitStatus runMorvik(const Invocation& invocation, const Host& host) {
  // A game dropped on the program's icon is extracted beside itself, as option mode does, and
  // its window stays until a key is pressed, so that the report can be read.
  const auto isFile = [&](const std::string& path) { return !probeInput(path, host.files); };
  if (const auto game = droppedGame(host.console.consoleProcesses(), invocation.tail, isFile)) {
    Request request;
    request.inputs = {game->path};
    request.settings =
        ExtractRequest{.outputDir = game->outputDir, .existing = Extraction::Existing::Compare};
    // Names in another code page than the system's are offered it, before anything is made.
    if (const std::optional<std::string> charset = charsetForDroppedGame(game->path, host)) {
      host.console.complain(charsetQuestion(*charset));
      if (takesOffer(host.console.awaitKey())) request.charset = *charset;
    }
    const ExitStatus status = runRequest(request, host);
    host.console.complain(kCloseWindowPrompt);
    host.console.awaitKey();
    return status;
  }
  auto read = readRequest(invocation, host);
  if (const auto* ended = std::get_if<ExitStatus>(&read)) return *ended;
  return runRequest(std::get<Request>(std::move(read)), host);
}

}  // namespace morvik
