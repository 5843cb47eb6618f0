// The store of texts behind the name tables: positions and views that stay good while it
// grows, a text kept whole in one block, and its limit.
#include "names/text_store.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace morvik {
namespace {

TEST(TextStore, KeepsEachTextWholeWhereItsViewStaysWhileTheStoreGrows) {
  TextStore store;
  const uint32_t first = store.keep("first");
  const std::string_view view = store.at(first, 5);
  // Texts of every size up to the longest, over many blocks; a few fill one to its last byte.
  std::vector<std::pair<uint32_t, std::string>> kept;
  for (std::size_t size :
       {std::size_t{1}, TextStore::kLongest - 5, TextStore::kLongest, std::size_t{300},
        TextStore::kLongest / 2 + 1, TextStore::kLongest / 2 + 1, std::size_t{0}, std::size_t{7}}) {
    std::string text(size, static_cast<char>('a' + kept.size()));
    kept.emplace_back(store.keep(text), text);
  }
  for (const auto& [at, text] : kept) {
    EXPECT_EQ(store.at(at, text.size()), text);
    // Never across a block's end.
    EXPECT_LE(at % TextStore::kLongest + text.size(), TextStore::kLongest);
  }
  EXPECT_EQ(view.data(), store.at(first, 5).data());
  EXPECT_EQ(view, "first");
}

TEST(TextStore, KeepsAHeadAndATextAsOneAndRefusesWhatIsTooLong) {
  TextStore store;
  const uint32_t at = store.keep("head:", "text");
  EXPECT_EQ(store.at(at, 9), "head:text");
  store.data(at)[0] = 'H';
  EXPECT_EQ(store.at(at, 9), "Head:text");

  const std::string longest(TextStore::kLongest, 'x');
  EXPECT_EQ(store.at(store.keep(longest), longest.size()), longest);
  EXPECT_THROW(store.keep(longest + "x"), std::bad_alloc);
  EXPECT_THROW(store.keep("x", longest), std::bad_alloc);
  EXPECT_EQ(store.at(at, 9), "Head:text");
}

}  // namespace
}  // namespace morvik
