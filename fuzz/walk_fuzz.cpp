// Fuzzes the appended-data checks and the entry walk in extract mode with any input bytes.
// Beyond crashes and undefined behaviour it checks what a hostile archive must never achieve:
// a command line the interpreter does not know, a name that leaves the output directory, or
// a run that ends anywhere but in its start directory.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "archive/layout.h"
#include "archive/walk.h"
#include "fakes.h"
#include "host/command_line.h"
#include "host/failure.h"
#include "output/placeable.h"

namespace {

using namespace morvik;

// Counts the bytes of the temp files instead of keeping them: a stored size may be 2 GiB.
class CountingFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadFile> openRead(const std::string&) override { std::abort(); }
  std::unique_ptr<WriteFile> createNew(const std::string&) override {
    return std::make_unique<Sink>();
  }
  void removeFile(const std::string&) override {}
  std::vector<std::string> listCurrentDirectory() override { return {}; }

 private:
  struct Sink final : WriteFile {
    void append(std::span<const char>) override {}
    void close() override {}
  };
};

// Keeps track of the depth below the start directory and checks every name it is given.
class CheckingInterpreter final : public CommandInterpreter {
 public:
  bool runCommand(const std::string& line) override {
    std::optional<CommandLine> command = parseCommandLine(line);
    if (!command) std::abort();
    switch (command->kind) {
      case CommandLine::Kind::MakeDirectory:
      case CommandLine::Kind::ChangeDirectory:
        if (command->name != "GAME.dir" && (depth == 0 || !isPlaceable(command->name))) {
          std::abort();
        }
        if (command->kind == CommandLine::Kind::ChangeDirectory) ++depth;
        return true;
      case CommandLine::Kind::Parent:
        if (depth == 0) std::abort();
        --depth;
        return true;
      case CommandLine::Kind::Copy:
        if (depth != 1 || !isPlaceableEntryName(command->name)) std::abort();
        return true;
    }
    return false;
  }
  int depth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CountingFileSystem files;
  CheckingInterpreter interpreter;
  fakes::StringConsole device;
  Console console(device);
  InputFile input(std::make_unique<fakes::MemoryFile>(
      std::string(reinterpret_cast<const char*>(data), size)));
  OutputTree out{false, "GAME.dir", files, interpreter};
  auto buffers = std::make_unique<ChunkBuffers>();
  try {
    Verdict verdict = validateAppendedData(input);
    if (verdict.accepted()) walkEntries(input, verdict.dataStart, out, *buffers, console);
  } catch (const Failure&) {
    return 0;  // a failure report ends the run wherever it is
  }
  if (interpreter.depth != 0) std::abort();
  return 0;
}
