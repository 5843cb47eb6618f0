#include "app/report_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/console.h"

namespace morvik {
namespace {

TEST(CountField, RightAlignsInNineOrUsesThePercentForm) {
  const std::pair<int64_t, std::string_view> cases[] = {
      {0, "        0"},
      {1234, "     1234"},
      {-5, "       -5"},
      {999999999, "999999999"},
      {-99999999, "-99999999"},
      {1000000000, "%1000000000"},
      {-100000000, "%-100000000"},
      {std::numeric_limits<int32_t>::min(), "%-2147483648"},
      {40000, "    40000"},
  };
  for (const auto& [value, field] : cases) EXPECT_EQ(countField(value), field) << value;
}

TEST(HexAddress, EightUpperCaseDigits) {
  EXPECT_EQ(hexAddress(0), "00000000");
  EXPECT_EQ(hexAddress(0x1FAB), "00001FAB");
  EXPECT_EQ(hexAddress(0x7FFFFFFF), "7FFFFFFF");
}

TEST(HexBytes, TwoLowerCaseDigitsEachByte) {
  EXPECT_EQ(hexBytes(""), "");
  EXPECT_EQ(hexBytes(std::string("A\x00\x7f\x80\xff", 5)), "41007f80ff");
}

TEST(RuleLine, IsOneNarrowerThanTheConsole) {
  EXPECT_EQ(kRuleLine.size(), Console::kWidth - 1);
  EXPECT_EQ(kRuleLine.find_first_not_of('-'), std::string_view::npos);
}

}  // namespace
}  // namespace morvik
