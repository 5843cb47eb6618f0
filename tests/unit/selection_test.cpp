#include "archive/selection.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(Selection, IncludesThenExcludes) {
  Selection all({}, {});
  EXPECT_TRUE(all.selects("anything\\at all"));

  Selection media({"media\\*", "*.TXT"}, {"*.wav", "media/secret*"});
  EXPECT_TRUE(media.selects("media\\title.bmp"));
  EXPECT_TRUE(media.selects("readme.txt"));
  EXPECT_FALSE(media.selects("media\\sounds\\click.wav"));  // excluded
  EXPECT_FALSE(media.selects("media\\secret.txt"));         // included twice, still excluded
  EXPECT_FALSE(media.selects("scripts\\level one.dba"));    // not included

  Selection allBut({}, {"saves\\*"});
  EXPECT_TRUE(allBut.selects("readme.txt"));
  EXPECT_FALSE(allBut.selects("SAVES/scores.dat"));
}

TEST(Selection, TellsWhichIncludePatternsMatchedNothing) {
  Selection selection({"*.txt", "title.bmp", "media\\*"}, {"*secret*"});
  EXPECT_EQ(selection.unmatchedIncludes(),
            (std::vector<std::string>{"*.txt", "title.bmp", "media\\*"}));
  selection.selects("readme.txt");
  selection.selects("media\\secret.wav");  // matched, though excluded
  EXPECT_EQ(selection.unmatchedIncludes(), (std::vector<std::string>{"title.bmp"}));
  EXPECT_TRUE(Selection({}, {"*"}).unmatchedIncludes().empty());
}

}  // namespace
}  // namespace morvik
