/*
 * Checks how validateAppendedData judges the data appended to an executable, and when
 * hasMoreEntries says another entry can follow. Each test builds a file's bytes with the fixture,
 * wraps them in an in-memory InputFile and compares the resulting fault, start and offset.
 * Validation moves the input's offset, so a passing file can be read on from its first entry.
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
using Fault = Verdict::Fault;

InputFile inputOf(std::string bytes) {
  return InputFile(std::make_unique<fakes::MemoryFile>(std::move(bytes)));
}

// Each call gets an input of its own, so no offset left by one case reaches the next.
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
  // An empty nameLength sets no length of its own; -1 states one that contradicts the four bytes
  // of "C:\A".
  auto withLead1 = [](std::string name, std::optional<int32_t> nameLength = {}) {
    Executable exe;
    exe.lead1.name = std::move(name);
    exe.lead1.nameLength = nameLength;
    return exe.bytes();
  };
  // The name stays 255 bytes long and only the stated length varies, so 256 is refused for that
  // field alone.
  auto withLead2Length = [](int32_t nameLength) {
    Executable exe;
    exe.lead2.name = std::string(255, 'n');
    exe.lead2.nameLength = nameLength;
    return exe.bytes();
  };
  const int32_t length = static_cast<int32_t>(Executable().bytes().size());
  Executable cutShort;  // a download cut off two bytes early: the trailer reads 0x02000000
  // The trailer's low bytes 00 02 now end the file, after two zero bytes. Read as one
  // little-endian number that is 33554432, far more than the file's length, hence Fault::Trailer.
  cutShort.cutTo = static_cast<std::size_t>(length) - 2;

  struct Case {
    const char* what;
    std::string bytes;
    Fault fault;
  };
  // Trailers of 0 and of L pass the trailer check and fail only at the lead record, while -1 and L
  // + 1 fail at the trailer itself.
  const Case cases[] = {
      {"well formed", Executable().bytes(), Fault::None},
      {"3 bytes", "MZ\x90", Fault::Trailer},
      {"4 bytes, trailer 0", std::string(4, '\0'), Fault::LeadRecord},
      {"8 bytes, trailer = L", std::string(4, '\0') + int32Bytes(8), Fault::LeadRecord},
      {"trailer = L", withTrailer(length), Fault::LeadRecord},
      {"trailer = L + 1", withTrailer(length + 1), Fault::Trailer},
      {"trailer negative", withTrailer(-1), Fault::Trailer},
      {"cut short", cutShort.bytes(), Fault::Trailer},
      {"lead 1 named C:\\A", withLead1("C:\\A"), Fault::None},
      {"lead 1 named C:", withLead1("C:"), Fault::LeadRecord},
      {"lead 1 named C:/A", withLead1("C:/A"), Fault::LeadRecord},
      {"lead 1 name length -1", withLead1("C:\\A", -1), Fault::LeadRecord},
      {"lead 1 name of 255", withLead1("C:\\" + std::string(252, 'x')), Fault::None},
      {"lead 1 name of 256", withLead1("C:\\" + std::string(253, 'x')), Fault::LeadRecord},
      {"lead 2 name of 255", withLead2Length(255), Fault::None},
      {"lead 2 name length 256", withLead2Length(256), Fault::LeadRecord},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictFor(c.bytes).fault, c.fault) << c.what;
}

TEST(ValidateAppendedData, SkipsLeadDataAndLeavesTheOffsetAtTheFirstEntry) {
  Executable exe;
  exe.entries = {fixture::entry("a.txt", "A")};
  InputFile input = inputOf(exe.bytes());
  Verdict verdict = validateAppendedData(input);
  ASSERT_TRUE(verdict.accepted());
  EXPECT_EQ(verdict.dataStart, exe.dataStart());
  // The first 8 + 16 bytes reach lead record 1's data; the other 31 cover that data and lead
  // record 2.
  EXPECT_EQ(input.currentOffset(), exe.dataStart() + 8 + 16 + 12 + 8 + 11);
  EXPECT_EQ(input.readInt32(), 6);
}

TEST(ValidateAppendedData, LeadDataThatSkipsBackToZeroOrBelow) {
  Executable exe;
  const int32_t afterLead1 = exe.dataStart() + 8 + 16;
  exe.lead1.dataLength = -afterLead1;
  {
    InputFile input = inputOf(exe.bytes());
    // Lead record 2 is then read from the start of the file: "MZ" is no valid name length.
    EXPECT_EQ(validateAppendedData(input).fault, Fault::LeadRecord);
  }
  // One byte further back the target is offset -1, which raises an error instead of returning a
  // verdict.
  exe.lead1.dataLength = -afterLead1 - 1;
  InputFile input = inputOf(exe.bytes());
  expectFailure(
      ErrorNumber::BadRecordNumber, [&] { validateAppendedData(input); }, "a skip below zero");
}

TEST(HasMoreEntries, WhileMoreThanEightBytesRemain) {
  InputFile input = inputOf(std::string(100, '\0'));
  // At 91 nine bytes remain, at 92 exactly eight. Offset 200 lies past the end, where an unsigned
  // difference would wrap to a huge remainder. The first pair is spelled out because it fixes the
  // type of the braced ones.
  for (auto [offset, more] : {std::pair{91, true}, {92, false}, {95, false}, {200, false}}) {
    input.seekTo(offset);
    EXPECT_EQ(hasMoreEntries(input), more) << offset;
  }
}

}  // namespace
}  // namespace morvik
