#include "archive/selection.h"

#include <gtest/gtest.h>

namespace morvik {
namespace {

TEST(Selection, IncludesThenExcludes) {
  const Selection all({}, {});
  EXPECT_TRUE(all.selects("anything\\at all"));

  const Selection media({"media\\*", "*.TXT"}, {"*.wav", "media/secret*"});
  EXPECT_TRUE(media.selects("media\\title.bmp"));
  EXPECT_TRUE(media.selects("readme.txt"));
  EXPECT_FALSE(media.selects("media\\sounds\\click.wav"));  // excluded
  EXPECT_FALSE(media.selects("media\\secret.txt"));         // included twice, still excluded
  EXPECT_FALSE(media.selects("scripts\\level one.dba"));   // not included

  const Selection allBut({}, {"saves\\*"});
  EXPECT_TRUE(allBut.selects("readme.txt"));
  EXPECT_FALSE(allBut.selects("SAVES/scores.dat"));
}

}  // namespace
}  // namespace morvik
