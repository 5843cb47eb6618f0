// Fuzzes the appended-data checks and the entry walk with any input bytes: once in list mode,
// which must run no command line, and once extracting into a scratch directory on disk with
// the real file services and directory steps. Beyond crashes and undefined behaviour it checks
// what a hostile archive must never achieve: a name that leaves the output directory, a run that
// ends anywhere but in its start directory, or anything written beside the output directory.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/console_report.h"
#include "app/walk.h"
#include "archive/layout.h"
#include "fakes.h"
#include "host/failure.h"
#include "host/host.h"
#include "names/placeable.h"
#include "output/command_line.h"
#include "output/extraction.h"

namespace {

namespace fs = std::filesystem;
using namespace morvik;

// Checks every line and keeps track of the depth below the start directory, then hands the
// line on, when there is an interpreter to hand it to.
class CheckingInterpreter final : public CommandInterpreter {
 public:
  explicit CheckingInterpreter(CommandInterpreter* next) : next_(next) {}

  bool run(const CommandLine& line) override {
    if (next_ == nullptr) std::abort();
    switch (line.kind) {
      case CommandLine::Kind::MakeDirectory:
      case CommandLine::Kind::ChangeDirectory:
      case CommandLine::Kind::EnterOutput:
        if (line.name != "GAME.dir" && (depth == 0 || !isPlaceable(line.name))) {
          std::abort();
        }
        break;
      case CommandLine::Kind::Parent:
        if (depth == 0) std::abort();
        break;
      case CommandLine::Kind::Copy:
        if (depth != 1 || !isPlaceableEntryName(line.name)) std::abort();
        break;
    }
    bool done = next_->run(line);
    if (done && (line.kind == CommandLine::Kind::ChangeDirectory ||
                 line.kind == CommandLine::Kind::EnterOutput)) {
      ++depth;
    }
    if (done && line.kind == CommandLine::Kind::Parent) --depth;
    return done;
  }
  int depth = 0;

 private:
  CommandInterpreter* next_;
};

void walk(const std::string& bytes, bool listOnly, HostFiles& files, OutputFiles& outputFiles,
          CommandInterpreter* interpreter) {
  CheckingInterpreter checking(interpreter);
  fakes::StringConsole device;
  Console console(device);
  ConsoleReport report(console, Quiet::No);
  InputFile input(std::make_unique<fakes::MemoryFile>(bytes));
  OutputTree out{"GAME.dir", outputFiles, checking};
  Extraction extraction(out, Extraction::Existing::Replace);
  try {
    Verdict verdict = validateAppendedData(input);
    if (verdict.accepted()) {
      walkEntries(input, verdict.dataStart, {listOnly ? nullptr : &extraction}, report);
    }
  } catch (const Failure&) {
    // A failure report ends the run wherever it is, taking its unfinished file with it.
    // Climb back for the next input.
    files.removeUnfinished();
    while (checking.depth > 0) checking.run(parentLine());
    return;
  }
  if (checking.depth != 0) std::abort();
}

fs::path home, scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "morvik-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch = pattern;
  home = fs::current_path();
  std::atexit([] { fs::remove_all(scratch); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  fakes::MemoryFileSystem untouched;
  walk(bytes, true, untouched, untouched, nullptr);
  if (!untouched.files.empty()) std::abort();

  // Runs start in the scratch directory; crash reports go where the fuzzer was started, with
  // -artifact_prefix set to an absolute path.
  fs::current_path(scratch);
  const std::unique_ptr<RealHost> real = realHost();
  const Host& host = real->host();
  BuiltinInterpreter interpreter(host.steps);
  walk(bytes, false, host.files, host.outputFiles, &interpreter);
  if (fs::current_path() != scratch) std::abort();
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    if (entry.path().filename() != "GAME.dir") std::abort();
  }
  fs::remove_all(scratch / "GAME.dir");
  fs::current_path(home);
  return 0;
}
