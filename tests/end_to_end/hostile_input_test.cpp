// Crafted executables run by the built program in extract mode, beside a sentinel tree: whatever
// the archive holds, the run ends with its report or the failure report and the documented exit
// status, and nothing outside the output directory changes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/report_format.h"
#include "fixture.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using fixture::Record;
using namespace sandbox;
namespace fs = std::filesystem;

// Path below GAME.dir -> size; "/" ends a directory.
using Sizes = std::map<std::string, uintmax_t>;

// "d7", "f12": built by appending, which GCC 12 does not mistake for an overlapping copy.
std::string numbered(std::string_view prefix, int number) {
  std::string name(prefix);
  name += std::to_string(number);
  return name;
}

// The output directory by sizes: an entry may be a hole of 2 GiB.
Sizes sizesBelow(const fs::path& output) {
  // Precondition: `output` exists, because the directory iterator throws where it does not. Paths
  // are taken relative to it and written with forward slashes, so one expected table serves every
  // host. Only sizes are asked for, and no file is read.
  Sizes found;
  for (const auto& item : fs::recursive_directory_iterator(output)) {
    std::string path = fs::relative(item.path(), output).generic_string();
    if (item.is_directory()) {
      found[path + "/"] = 0;
    } else {
      found[path] = item.file_size();
    }
  }
  return found;
}

// Works on a copy of the record and changes the lengths it claims, leaving its name and data bytes
// as they are. Both fields are assigned, so passing {} for one also clears a claim set there
// earlier.
Record withLengths(Record record, std::optional<int32_t> nameLength,
                   std::optional<int32_t> dataLength) {
  record.nameLength = nameLength;
  record.dataLength = dataLength;
  return record;
}

const std::string kFailureAt = " in line 0 of module MORVIK   at address ";

// Tens of thousands of files; under Wine, where every file costs many times more, thousands.
#ifdef _WIN32
constexpr int kManyEntries = 3300;
#else
// 33000 is more than 32767, the largest signed 16-bit number, and spreads to 330 files in each of
// the hundred folders.
constexpr int kManyEntries = 33000;
#endif

// `build` and `output` are functions, so the large archives and size tables are made only inside
// the test that needs them and not while the list of cases is put together.
struct Case {
  const char* what;
  std::function<Executable()> build;
  int status;
  std::string reportEnd;          // how the console report ends
  std::function<Sizes()> output;  // what GAME.dir holds afterwards
};

// Each `what` also becomes the name of a test, so two cases must not share one. `reportEnd` is
// compared with the tail of the output only, which keeps long listings out of the table.
std::vector<Case> cases() {
  std::vector<Case> all;

  // Fifteen names from the list, the one with a zero byte and fine.txt make the 17 files of the
  // report: a refused name is still counted, and the run goes on to the next entry and ends with
  // status 1.
  all.push_back({"traversal and absolute names in every form",
                 [] {
                   Executable exe;
                   for (const char* name :
                        {"..\\up.txt", "..\\..\\outside.txt", "..\\keep\\keep.txt",
                         "keep\\..\\..\\up.txt", "\\up.txt", "\\\\server\\share\\up.txt",
                         "C:\\up.txt", "C:up.txt", "/up.txt", "../up.txt", "..", "...\\up.txt",
                         ". .\\up.txt", "up.txt\\..", ".\\..\\up.txt"}) {
                     exe.entries.push_back(entry(name, "bad"));
                   }
                   // The length is passed because the text holds a zero byte: 6 for up.txt, 1 for
                   // the zero and 4 for .exe make 11. Without it the string would stop at up.txt.
                   exe.entries.push_back(entry(std::string("up.txt\0.exe", 11), "bad"));
                   exe.entries.push_back(entry("fine.txt", "good"));
                   return exe;
                 },
                 1, "       17 files\r\n",
                 [] {
                   // The directory up.txt comes from the entry "up.txt\..", the one name with
                   // up.txt as its directory part: that part is made and the ".." below it writes
                   // nothing.
                   return Sizes{{"fine.txt", 4}, {"up.txt/", 0}};
                 }});

  // The accepted side of two limits: 103 characters for a whole name and 49 for the directory part
  // before its backslash. The two cases that follow go one character further, so a changed limit
  // shows up in one of the three.
  all.push_back({"names of every length up to the command line's limit",
                 [] {
                   Executable exe;
                   for (std::size_t length : {1, 8, 12, 13, 64, 102, 103}) {
                     exe.entries.push_back(entry(std::string(length, 'n'), "n"));
                   }
                   exe.entries.push_back(entry(std::string(49, 'd') + "\\x", "x"));
                   return exe;
                 },
                 0, "        8 files\r\n",
                 [] {
                   return Sizes{{"n", 1},
                                {"nnnnnnnn", 1},
                                {std::string(12, 'n'), 1},
                                {std::string(13, 'n'), 1},
                                {std::string(64, 'n'), 1},
                                {std::string(102, 'n'), 1},
                                {std::string(103, 'n'), 1},
                                {std::string(49, 'd') + "/", 0},
                                {std::string(49, 'd') + "/x", 1}};
                 }});

  // The run stops at the second entry with status 2, and the file placed before it stays.
  all.push_back({"a name one past the limit",
                 [] {
                   Executable exe;
                   exe.entries = {entry("first.txt", "1"), entry(std::string(104, 'n'), "n")};
                   return exe;
                 },
                 2, "Illegal function call" + kFailureAt + "0301:0000\r\n",
                 [] {
                   return Sizes{{"first.txt", 1}};
                 }});

  all.push_back({"a directory part one past the limit",
                 [] {
                   Executable exe;
                   // The whole name is 50 + 1 + 1 = 52 characters, far below the 103 allowed, so
                   // only the length of the directory part can be what ends this run.
                   exe.entries = {entry(std::string(50, 'd') + "\\x", "x")};
                   return exe;
                 },
                 2, "Illegal function call" + kFailureAt + "0301:0000\r\n",
                 [] { return Sizes{}; }});

  all.push_back({"a directory part of more than 64 KiB once decoded",
                 [] {
                   // 22,000 bytes 0x80, each a euro sign of three bytes in UTF-8.
                   Executable exe;
                   // The stored bytes alone stay below 65,536; only decoding takes them past it,
                   // to 22,000 * 3 = 66,000. A length kept in 16 bits would wrap round to 464
                   // there.
                   exe.entries = {entry(std::string(22000, '\x80') + "\\x", "x")};
                   return exe;
                 },
                 2, "Illegal function call" + kFailureAt + "0301:0000\r\n",
                 [] { return Sizes{}; }});

  all.push_back(
      {"a name count beyond 16 bits",
       [] {
         Executable exe;
         // 0x10000 is 65,536, whose low 16 bits are all zero: a reader that kept only those would
         // see an empty name here instead of a failure.
         exe.entries = {entry("first.txt", "1"), withLengths(entry("x.txt", "x"), 0x10000, {})};
         return exe;
       },
       2, "        1 first.txt\r\n\r\nIllegal function call" + kFailureAt + "0201:0000\r\n",
       [] {
         return Sizes{{"first.txt", 1}};
       }});

  // The negative length gives an empty file and the next entry is still found. For huge.bin
  // 2147483647 - 2147483636 = 11 bytes are there: its own three and eight that follow them in the
  // file. Ten digits do not fit the nine columns of a count, hence the "%". The stored lengths -5,
  // 5 and 2147483647 add up to the total shown.
  all.push_back({"lengths that lie: negative, short, and the largest past the end",
                 [] {
                   Executable exe;
                   exe.entries = {withLengths(entry("negative.bin", ""), {}, -5),
                                  entry("after.txt", "after"),
                                  withLengths(entry("huge.bin", "abc"), {}, 0x7FFFFFFF)};
                   return exe;
                 },
                 1,
                 "%2147483647 huge.bin\r\n          (cut short: 2147483636 bytes missing)\r\n" +
                     summary("00000200", "%2147483647", "        3") + "\r\n",
                 [] {
                   return Sizes{{"negative.bin", 0}, {"after.txt", 5}, {"huge.bin", 0x7FFFFFFF}};
                 }});

  all.push_back({"a trailer that points into the middle of the data",
                 [] {
                   Executable exe;
                   exe.entries = {entry("a.txt", std::string(40, 'a')), entry("b.txt", "b")};
                   // The trailer gives a start 60 bytes beyond the real one. The run must refuse
                   // the whole executable there, with nothing written, and not take the bytes it
                   // lands on for an entry.
                   exe.trailer = exe.dataStart() + 60;
                   return exe;
                 },
                 2, "GAME.EXE - not created by DarkBasic\r\n", [] { return Sizes{}; }});

  all.push_back({"tens of thousands of entries in a hundred folders",
                 [] {
                   Executable exe;
                   for (int i = 0; i < kManyEntries; ++i) {
                     // Entry 250 is d50\f250. The file numbers never repeat, so no entry replaces
                     // another, while each run of a hundred entries visits every folder once.
                     exe.entries.push_back(entry(numbered("d", i % 100) + numbered("\\f", i), "x"));
                   }
                   return exe;
                 },
                 0,
                 summary("00000200", countField(kManyEntries), countField(kManyEntries)) + "\r\n",
                 [] {
                   Sizes sizes;
                   for (int i = 0; i < kManyEntries; ++i) {
                     // Set again for each file of the folder, which changes nothing in a map.
                     sizes[numbered("d", i % 100) + "/"] = 0;
                     sizes[numbered("d", i % 100) + numbered("/f", i)] = 1;
                   }
                   return sizes;
                 }});

  // The byte total stays at zero, yet each of the thousand names must still appear as an empty
  // file.
  all.push_back({"a payload of zero-length entries",
                 [] {
                   Executable exe;
                   for (int i = 0; i < 1000; ++i) {
                     exe.entries.push_back(entry(numbered("e", i), ""));
                   }
                   return exe;
                 },
                 0, summary("00000200", "        0", "     1000") + "\r\n",
                 [] {
                   Sizes sizes;
                   for (int i = 0; i < 1000; ++i) sizes[numbered("e", i)] = 0;
                   return sizes;
                 }});
  return all;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class HostileInput : public ::testing::TestWithParam<Case> {};

TEST_P(HostileInput, NothingOutsideTheOutputDirectoryChanges) {
  const Case& c = GetParam();
  Sandbox box;
  const fs::path root = box.work().parent_path();
  box.write("GAME.EXE", c.build().bytes());
  box.write("up.txt", "sentinel");
  fs::create_directory(box.work() / "keep");
  box.write("keep/keep.txt", "sentinel");
  // This is where "..\..\outside.txt" leads from GAME.dir, as up.txt and keep/keep.txt are where
  // other names lead. The entries carry "bad", so writing through to any of these files would
  // change its contents.
  std::ofstream(root / "outside.txt") << "sentinel";
  const fs::path output = box.work() / "GAME.dir";
  // Taken once the sentinels stand and before the run. The output directory is passed so that its
  // new files do not count as a difference.
  const Tree before = box.tree(output);

  Outcome outcome = box.run({"game.exe"});
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_TRUE(outcome.out.ends_with(c.reportEnd)) << outcome.out.substr(0, 2000);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(box.tree(output), before);
  const Sizes expected = c.output();
  // A run that fails early may or may not have made the directory, and both are accepted.
  // sizesBelow cannot be asked here, since it throws on a missing directory.
  if (expected.empty()) {
    EXPECT_TRUE(!fs::exists(output) || fs::is_empty(output));
  } else {
    EXPECT_EQ(sizesBelow(output), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, HostileInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace morvik
