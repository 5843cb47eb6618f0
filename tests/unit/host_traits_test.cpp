// A host's rules for names, as its traits hand them to the rules that take them: either
// system's rules run on any host.
#include "host/host_traits.h"

#include <gtest/gtest.h>

#include <string>

#include "input/edited_tree.h"
#include "names/entry_name.h"
#include "names/name_limits.h"

namespace morvik {
namespace {

/// The tree that an extraction made of the entry "media\title.bmp": "media/title.bmp".
class OneFileTree final : public SourceTree {
 public:
  bool list(std::span<const std::string_view> path, const Each& each) override {
    if (path.empty()) {
      each(TreeItem{"media", ItemKind::Directory, 0});
    } else if (path.size() == 1 && path[0] == "media") {
      each(TreeItem{"title.bmp", ItemKind::File, 7});
    } else {
      return false;
    }
    return true;
  }
  std::unique_ptr<ReadFile> open(std::span<const std::string_view>, std::string_view) override {
    return nullptr;
  }
};

TEST(HostTraits, WindowsNameRulesRunOnAnyHost) {
  struct Case {
    const char* what;
    HostTraits traits;
    bool trimsAndFolds;  // "MEDIA.\TITLE.BMP " is the file that "media\title.bmp" made
    std::string path;    // that file's path, as a failure names it
    bool wideNameFits;   // a part of 200 "é": 400 bytes, 200 UTF-16 units
  };
  const Case cases[] = {
      {"POSIX", kPosixTraits, false, "media/title.bmp", false},
      {"Windows", kWindowsTraits, true, "media\\title.bmp", true},
  };
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostTraits& traits = c.traits;
    OneFileTree disk;
    EditedTree tree(disk, {traits.ignoresCase, traits.trimsNames});
    const EditedTree::Found found = tree.find(EntryName("MEDIA.\\TITLE.BMP ", nullptr), 0);
    EXPECT_EQ(found.lookup == Lookup::Found, c.trimsAndFolds);
    const EditedTree::Found exact = tree.find(EntryName("media\\title.bmp", nullptr), 1);
    ASSERT_EQ(exact.lookup, Lookup::Found);
    EXPECT_EQ(tree.pathOf(exact.item, traits.separator), c.path);

    EXPECT_EQ(fitsLimits(wide, traits.limits), c.wideNameFits);
    EXPECT_FALSE(fitsLimits(std::string(256, 'a'), traits.limits));
    EXPECT_TRUE(fitsLimits(std::string(255, 'a'), traits.limits));
  }
}

}  // namespace
}  // namespace morvik
