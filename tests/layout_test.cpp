/*
 * Checks how validateAppendedData judges the data appended to an executable, and when
 * hasMoreEntries sees another entry. The tests build an Executable fixture or raw bytes, and read
 * them through an InputFile held in memory. A rejected input's verdict tells which name is shown.
 * An accepted input keeps its offset, so that reading can go on at the first entry.
 */
#include "archive/layout.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "fakes.h"
#include "fixture.h"

namespace morvik {
namespace {

using fixture::Executable;
using fixture::int32Bytes;
using Shown = Verdict::Shown;

InputFile inputOf(std::string bytes) {
  return InputFile(std::make_unique<fakes::MemoryFile>(std::move(bytes)));
}

// Validation moves the input's offset, so every call gets a fresh input over its own copy of the
// bytes.
Verdict verdictFor(const std::string& bytes) {
  InputFile input = inputOf(bytes);
  return validateAppendedData(input);
}

TEST(ValidateAppendedData, Verdicts) {
  auto withTrailer = [](int32_t trailer) {
    Executable exe;
    exe.trailer = trailer;
    return exe.bytes();
  };
  auto withLead1 = [](std::string name, std::optional<int32_t> nameLength = {}) {
    Executable exe;
    exe.lead1.name = std::move(name);
    exe.lead1.nameLength = nameLength;
    return exe.bytes();
  };
  // The name's own bytes stay at 255 while only the stored length varies, which puts the limit on
  // the number itself.
  auto withLead2Length = [](int32_t nameLength) {
    Executable exe;
    exe.lead2.name = std::string(255, 'n');
    exe.lead2.nameLength = nameLength;
    return exe.bytes();
  };
  const int32_t length = static_cast<int32_t>(Executable().bytes().size());
  Executable cutShort;  // a download cut off two bytes early: the trailer reads 0x02000000
  cutShort.cutTo = static_cast<std::size_t>(length) - 2;

  struct Case {
    const char* what;
    std::string bytes;
    Shown shown;
  };
  // For a file of L bytes, trailers of 0 and L get InputName, while -1 and L + 1 get GivenName.
  // "C:\" counts three characters, so 252 more make 255, the longest name accepted, and 253 more
  // make 256.
  const Case cases[] = {
      {"well formed", Executable().bytes(), Shown::Nothing},
      {"3 bytes", "MZ\x90", Shown::GivenName},
      {"4 bytes, trailer 0", std::string(4, '\0'), Shown::InputName},
      {"8 bytes, trailer = L", std::string(4, '\0') + int32Bytes(8), Shown::InputName},
      {"trailer = L", withTrailer(length), Shown::InputName},
      {"trailer = L + 1", withTrailer(length + 1), Shown::GivenName},
      {"trailer negative", withTrailer(-1), Shown::GivenName},
      {"cut short", cutShort.bytes(), Shown::GivenName},
      {"lead 1 named C:\\A", withLead1("C:\\A"), Shown::Nothing},
      {"lead 1 named C:", withLead1("C:"), Shown::InputName},
      {"lead 1 named C:/A", withLead1("C:/A"), Shown::InputName},
      {"lead 1 name length -1", withLead1("C:\\A", -1), Shown::InputName},
      {"lead 1 name of 255", withLead1("C:\\" + std::string(252, 'x')), Shown::Nothing},
      {"lead 1 name of 256", withLead1("C:\\" + std::string(253, 'x')), Shown::InputName},
      {"lead 2 name of 255", withLead2Length(255), Shown::Nothing},
      {"lead 2 name length 256", withLead2Length(256), Shown::InputName},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictFor(c.bytes).rejected, c.shown) << c.what;
}

TEST(ValidateAppendedData, SkipsLeadDataAndLeavesTheOffsetAtTheFirstEntry) {
  Executable exe;
  exe.entries = {fixture::entry("a.txt", "A")};
  InputFile input = inputOf(exe.bytes());
  Verdict verdict = validateAppendedData(input);
  ASSERT_TRUE(verdict.accepted());
  EXPECT_EQ(verdict.dataStart, exe.dataStart());
  EXPECT_EQ(input.currentOffset(), exe.dataStart() + 8 + 16 + 12 + 8 + 11);
  EXPECT_EQ(input.readInt32(), 6);
}

TEST(ValidateAppendedData, LeadDataThatSkipsBackToZeroOrBelow) {
  Executable exe;
  const int32_t afterLead1 = exe.dataStart() + 8 + 16;
  // The skip starts at afterLead1, so this negative length lands exactly on offset 0, still a
  // legal position.
  exe.lead1.dataLength = -afterLead1;
  {
    InputFile input = inputOf(exe.bytes());
    // Lead record 2 is then read from the start of the file: "MZ" is no valid name length.
    EXPECT_EQ(validateAppendedData(input).rejected, Shown::InputName);
  }
  // One less makes the target -1, which ends in a BadRecordNumber failure instead of a verdict.
  exe.lead1.dataLength = -afterLead1 - 1;
  InputFile input = inputOf(exe.bytes());
  expectFailure(ErrorNumber::BadRecordNumber, [&] { validateAppendedData(input); },
                "a skip below zero");
}

TEST(HasMoreEntries, WhileMoreThanEightBytesRemain) {
  InputFile input = inputOf(std::string(100, '\0'));
  // Of the 100 bytes, 9 remain at offset 91 but only 8 at 92; offset 200 lies beyond the end.
  for (auto [offset, more] : {std::pair{91, true}, {92, false}, {95, false}, {200, false}}) {
    input.seekTo(offset);
    EXPECT_EQ(hasMoreEntries(input), more) << offset;
  }
}

}  // namespace
}  // namespace morvik
