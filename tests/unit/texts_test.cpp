#include "app/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

TEST(VisibleName, ControlsBecomeQuestionMarksAndOtherBytesStay) {
  const struct {
    const char* what;
    std::string name, shown;
  } cases[] = {
      {"printable ASCII, its edges included", "Readme ~1.txt", "Readme ~1.txt"},
      {"control bytes", "a\tb\x1b[2Jc\r\n", "a?b?[2Jc??"},
      {"a NUL byte", std::string("a\0b", 3), "a?b"},
      {"DEL", "x\x7fy", "x?y"},
      {"C1 controls in UTF-8, both ends",
       "\xc2\x80z\xc2\x9b"
       "31m\xc2\x9f",
       "?z?31m?"},
      {"the first character past the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"characters of two, three and four bytes", "caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80"},
      {"a lone byte of a C1 control's value (a raw code page's letter)",
       "\x9b"
       "A",
       "\x9b"
       "A"},
      {"an invalid lead byte does not swallow the control after it", "\xc2\x1b[m", "\xc2?[m"},
      {"a sequence cut off at the end", "ab\xe2\x82", "ab\xe2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(visibleName(c.name), c.shown);
  }
}

TEST(MessageFor, EveryNumberOfTheTableAndOneWithout) {
  const std::pair<int, std::string_view> cases[] = {
      {5, "Illegal function call"},    {7, "Out of memory"},      {14, "Out of string space"},
      {52, "Bad file name or number"}, {53, "File not found"},    {55, "File already open"},
      {57, "Device I/O error"},        {61, "Disk full"},         {63, "Bad record number"},
      {64, "Bad file name"},           {67, "Too many files"},    {70, "Permission denied"},
      {75, "Path/File access error"},  {76, "Path not found"},    {0, "Unprintable error"},
      {6, "Unprintable error"},        {62, "Unprintable error"}, {-1, "Unprintable error"},
  };
  for (const auto& [number, message] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(messageFor(static_cast<ErrorNumber>(number)), message);
  }
}

TEST(FailureAddress, StepAndHostCodeAsFourUpperCaseHexDigitsEach) {
  const struct {
    Site site;
    uint16_t detail;
    std::string_view address;
  } cases[] = {
      {Site::TempWrite, 0x1C, "0402:001C"},
      {Site::Start, 0, "0001:0000"},
      {Site::TempMove, 0xabcd, "0406:ABCD"},
      {Site::InputChanged, 0xFFFF, "0104:FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(failureAddress(Failure(ErrorNumber::DiskFull, c.site, c.detail)), c.address);
  }
}

}  // namespace
}  // namespace morvik
