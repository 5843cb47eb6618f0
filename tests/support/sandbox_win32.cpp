// Starts the program through CreateProcess with the command line as the test spells it, so
// that the program reads its command tail raw, quotes included.
#include <windows.h>

#include "sandbox.h"

namespace morvik::sandbox {
namespace {

// A path the way Windows spells it; a POSIX path from the build (under Wine) is on drive Z:.
std::string windowsPath(std::string path) {
  // With a leading slash, "/build/x.exe" becomes "Z:/build/x.exe" here and "Z:\build\x.exe" after
  // the loop; any other path only has its slashes turned.
  if (path.starts_with('/')) path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The TRUE in the security attributes marks the handle as one a child process may inherit; without
// it the program could not use its standard files.
HANDLE inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Outcome Sandbox::run(std::vector<std::string> args, const RunOptions& options) const {
  // Each of these fields has a default that asks for nothing (-1, false, 0 or an empty function),
  // so one that was set ends the run before any file is created.
  if (options.fileSizeLimit >= 0 || options.unprivileged || options.timeLimit > 0 ||
      options.stackLimit >= 0 || options.openFileLimit >= 0 || options.softOpenFileLimit >= 0 ||
      options.beforeStart) {
    return notStarted("this host runs the program with no option but its standard output");
  }
  const fs::path out = root_ / "stdout", err = root_ / "stderr";
  // The program's path is quoted so that blanks in it do not split it. The arguments are appended
  // as they are, so a test that wants quotes around one must put them in itself.
  std::string line = "\"" + windowsPath(MORVIK_BINARY) + "\"";
  for (const std::string& arg : args) line += " " + arg;

  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  // A path given by the test must already exist, as a named pipe does, while the captured file is
  // created afresh or emptied.
  start.hStdOutput = options.standardOutput.empty()
                         ? inheritable(out, GENERIC_WRITE, CREATE_ALWAYS)
                         : inheritable(options.standardOutput, GENERIC_WRITE, OPEN_EXISTING);
  start.hStdError = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  const std::string dir = work().string();
  Outcome outcome;
  // With no application name given, Windows takes the program from the quoted start of `line`. The
  // TRUE lets the child inherit the three handles above.
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &start,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    // An exit code above the int range turns negative: 0xC0000005 is kept as -1073741819.
    outcome.status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    // The error is read before the CloseHandle calls below, which could replace it.
    outcome.unstarted = "CreateProcess: error " + std::to_string(GetLastError());
  }
  // These handles do not share deletion, so Windows would refuse to remove the two captured files
  // while they are open.
  CloseHandle(start.hStdInput);
  CloseHandle(start.hStdOutput);
  CloseHandle(start.hStdError);
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

Outcome Sandbox::runOnTerminal(std::vector<std::string>) const {
  return notStarted("this host gives the program no terminal");
}

Background Sandbox::start(std::vector<std::string>, bool) const {
  Background run;
  run.unstarted = "this host starts no background runs";
  return run;
}

Background::~Background() = default;

// No process ever stands behind `run` here, so there is nothing to wait for and the ending keeps
// its defaults, status -1 and signal 0.
Ending finish(Background& run) {
  run.pid = -1;
  return {};
}

std::string Sandbox::shortName(const std::string& name) const {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((work() / name).string().c_str(), &found);
  // A name that the search does not find comes back as it was given.
  if (search == INVALID_HANDLE_VALUE) return name;
  FindClose(search);
  // The alternate name is empty when the file has no separate short name; the name on disk then
  // stands in.
  return found.cAlternateFileName[0] != '\0' ? found.cAlternateFileName : found.cFileName;
}

bool makePipe(const fs::path&) { return false; }

}  // namespace morvik::sandbox
