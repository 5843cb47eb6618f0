#include "app/console.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace morvik {
namespace {

std::string written(std::initializer_list<std::string> items) {
  fakes::StringConsole device;
  Console console(device);
  for (const std::string& item : items) console.put(item);
  console.endLine();
  return device.text;
}

TEST(Console, BreaksBeforeAnItemThatDoesNotFitBehindOtherText) {
  const std::string ten(10, 'c'), seventy(70, 'n'), seventyOne(71, 'n');
  EXPECT_EQ(written({ten, seventy}), ten + seventy + "\r\n");
  EXPECT_EQ(written({ten, seventyOne}), ten + "\r\n" + seventyOne + "\r\n");
  // An item at the start of a line is never broken, however long.
  EXPECT_EQ(written({std::string(120, 'x')}), std::string(120, 'x') + "\r\n");
}

TEST(Console, MeasuresWhatWrappedOntoTheLastScreenLine) {
  // 100 characters leave 20 on the second screen line; 17 more still fit there.
  const std::string name(100, 'N'), phrase = " - file not found";
  EXPECT_EQ(written({name, phrase}), name + phrase + "\r\n");
  const std::string longer(150, 'N');
  EXPECT_EQ(written({longer, phrase}), longer + "\r\n" + phrase + "\r\n");
}

TEST(Console, CountsCharactersOfUtf8Text) {
  fakes::StringConsole device;
  Console console(device, "\n", TextSpelling::Utf8);
  const std::string wide = std::string(10, 'x') + std::string(60, 'x').replace(0, 2, "\xC3\xA9");
  console.put(wide);  // 69 characters in 70 bytes
  console.put(std::string(11, 'y'));
  console.endLine();
  EXPECT_EQ(device.text, wide + std::string(11, 'y') + "\n");
}

}  // namespace
}  // namespace morvik
