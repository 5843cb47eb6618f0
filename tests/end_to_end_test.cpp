// Runs the built program in a fresh directory and compares what it writes, byte for byte.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/texts.h"
#include "fixture.h"

namespace morvik {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::Executable;
using fixture::Record;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes; "/" ends a directory

const std::string kRule(79, '-');

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

/// A temporary directory: the program runs in `work`, its output is captured beside it.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "morvik-e2e-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directory(work());
  }
  ~Sandbox() { fs::remove_all(root_); }

  fs::path work() const { return root_ / "work"; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(work() / name, std::ios::binary) << bytes;
  }

  Outcome run(std::vector<std::string> args) const {
    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    pid_t child = fork();
    if (child == 0) {
      if (chdir(work().c_str()) != 0) _exit(127);
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv{const_cast<char*>(MORVIK_BINARY)};
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(MORVIK_BINARY, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome{readFile(out), readFile(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    fs::remove(out);
    fs::remove(err);
    return outcome;
  }

  /// Everything below the sandbox, the program's directory included, by path from the root.
  Tree tree() const {
    Tree found;
    for (const auto& item : fs::recursive_directory_iterator(root_)) {
      std::string path = fs::relative(item.path(), root_).string();
      if (item.is_directory()) found[path + "/"] = "";
      else found[path] = readFile(item.path());
    }
    return found;
  }

 private:
  fs::path root_;
};

/// The console report of a run: the banner, then each line with CR LF.
std::string report(std::initializer_list<std::string> lines) {
  std::string text = std::string(kTitleLine) + "\r\n" + kRule + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string summary(std::string_view start, std::string_view bytes, std::string_view files) {
  return kRule + "\r\n " + std::string(start) + "h - data starting address\r\n" +
         std::string(bytes) + " bytes\r\n" + std::string(files) + " files";
}

// Runs the built program on made-up inputs in a Sandbox and compares its output, exit status and,
// in several tests, the tree it leaves with written-out expectations. An Executable describes an
// input, bytes() turns it into file content, and box.write places that where box.run finds it.
// Damage is done by changing single fields, such as a length or an offset, before bytes() is
// called. oneEntry puts such a record second, behind an intact first.txt, so the report shows that
// the run reached the good entry before it met the damaged one.
Executable oneEntry(Record record) {
  Executable exe;
  exe.entries = {entry("first.txt", "1"), std::move(record)};
  return exe;
}

TEST(EndToEnd, RefusalsAndReports) {
  Executable leadName256;
  leadName256.lead1.name = "C:\\" + std::string(253, 'x');
  Executable trailerPastEnd;
  trailerPastEnd.trailer = static_cast<int32_t>(Executable().bytes().size()) + 1;
  Record zeroCount = entry("x", "x");
  zeroCount.nameLength = 0;
  Record negativeCount = entry("x", "x");
  negativeCount.nameLength = -1;
  Executable skipBelowZero;
  skipBelowZero.lead2.dataLength = -100000;
  Record runsPastTheEnd = entry("last.bin", std::string(50, 'L'));
  runsPastTheEnd.dataLength = 100;
  const std::string longName(75, 'N');
  const std::string failureAt = "in line 0 of module MORVIK   at address ";

  struct Case {
    const char* what;
    std::string file;  // the input's name on disk, "" for none
    std::string bytes;
    std::vector<std::string> args;
    std::string expected;
    int status;
  };
  const Case cases[] = {
      {"no argument", "", "", {}, report({"Usage:", "MORVIK filename.exe",
                                          "filename.exe must be created by DarkBasic classic"}), 0},
      {"blanks only", "", "", {"  ", " "}, report({"Usage:", "MORVIK filename.exe",
                                                  "filename.exe must be created by DarkBasic classic"}), 0},
      {"missing file", "", "", {"nothere.exe"}, report({"NOTHERE.EXE - file not found"}), 1},
      {"missing, quoted", "", "", {"\"my game.exe\""}, report({"\"MY GAME.EXE\" - file not found"}), 1},
      {"-L alone is a name", "", "", {"-L"}, report({"-L - file not found"}), 1},
      {"one quote", "", "", {"\""}, report({"\" - file not found"}), 1},
      {"long name", "", "", {longName}, report({longName, " - file not found"}), 1},
      {"drive letter", "", "", {"c:game.exe"},
       report({"Do not use drive letter or path in file name:", "C:GAME.EXE"}), 1},
      {"path", "", "", {"\"..\\game.exe\""},
       report({"Do not use drive letter or path in file name:", "\"..\\GAME.EXE\""}), 1},
      {"3 bytes", "tiny.exe", "MZ\x90", {"tiny.exe"}, report({"TINY.EXE - not created by DarkBasic"}), 1},
      {"trailer past the end", "far.exe", trailerPastEnd.bytes(), {"far.exe"},
       report({"FAR.EXE - not created by DarkBasic"}), 1},
      {"lead name of 256 shows the name on disk", "lead.exe", leadName256.bytes(), {"-l", "LEAD.EXE"},
       report({"lead.exe - not created by DarkBasic"}), 1},
      {"zero name count", "zero.exe", oneEntry(zeroCount).bytes(), {"-L", "zero.exe"},
       report({"        1 first.txt", "", "Illegal function call " + failureAt + "0201:0000"}), 2},
      {"negative name count", "neg.exe", oneEntry(negativeCount).bytes(), {"-L", "neg.exe"},
       report({"        1 first.txt", "", "Illegal function call " + failureAt + "0201:0000"}), 2},
      {"lead skip below zero", "skip.exe", skipBelowZero.bytes(), {"-L", "skip.exe"},
       report({"", "Bad record number " + failureAt + "0103:0000"}), 2},
      {"record past the end", "cut.exe", oneEntry(runsPastTheEnd).bytes(), {"-L", "cut.exe"},
       report({"        1 first.txt", "      100 last.bin", summary("00000200", "      101", "        2")}), 0},
  };
  for (const Case& c : cases) {
    Sandbox box;
    if (!c.file.empty()) box.write(c.file, c.bytes);
    const Tree before = box.tree();
    Outcome outcome = box.run(c.args);
    EXPECT_EQ(outcome.out, c.expected) << c.what;
    EXPECT_EQ(outcome.err, "") << c.what;
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(box.tree(), before) << c.what << ": list mode and refusals create nothing";
  }
}

// The name exists on disk here, yet the answer is the same as for a missing file.
TEST(EndToEnd, ADirectoryIsNotAnInput) {
  Sandbox box;
  fs::create_directory(box.work() / "game.exe");
  EXPECT_EQ(box.run({"game.exe"}).out, report({"GAME.EXE - file not found"}));
}

TEST(EndToEnd, ListsTheBundledSample) {
  Sandbox box;
  box.write("GAME.EXE", readFile(MORVIK_SAMPLE));
  Outcome outcome = box.run({"-l", "game.exe"});
  // The summary's total is 70 + 52 + 0 + 38 + 39 = 199; the empty scores.dat still counts as one
  // of the 5 entries.
  EXPECT_EQ(outcome.out, report({"       70 media\\title.bmp", "       52 media\\sounds\\click.wav",
                                 "        0 saves\\scores.dat", "       38 scripts\\level one.dba",
                                 "       39 readme.txt", summary("00000200", "      199", "        5")}));
  EXPECT_EQ(outcome.status, 0);
}

TEST(EndToEnd, TheBundledSampleIsTheFixturesSample) {
  // Other tests build their input with sampleGame() and not from the bundled file, so the two must
  // not drift apart.
  EXPECT_EQ(readFile(MORVIK_SAMPLE), fixture::sampleGame().bytes())
      << "rebuild it: build/tests/make_sample sample/GAME.EXE";
}

}  // namespace
}  // namespace morvik
