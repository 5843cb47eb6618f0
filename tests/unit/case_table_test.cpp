#include "names/case_table.h"

#include <gtest/gtest.h>

#include <string>

#include "names/case_fold.h"
#include "names/utf8.h"

namespace morvik {
namespace {

// A name must have one spelling however its letters are cased: across the whole plane, a
// character folds to one character, which is its own capital.
TEST(CaseTable, EveryCharacterFoldsToOneThatStays) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c));
    std::string text;
    appendUtf8(text, c);
    const std::string folded = foldCase(text);
    ASSERT_EQ(utf8At(folded, 0).length, folded.size());
    ASSERT_EQ(capitalInTable(utf8At(folded, 0).codePoint), utf8At(folded, 0).codePoint);
  }
}

}  // namespace
}  // namespace morvik
