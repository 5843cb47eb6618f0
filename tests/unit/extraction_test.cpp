#include "output/extraction.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "expect_failure.h"
#include "fakes.h"

namespace morvik {
namespace {

using Files = std::map<std::string, std::string>;
using Lines = std::vector<std::string>;

const Lines kThroughTemp = {"cd GAME.dir", "copy/b tmp.tmp \"media\\x.bmp\">nul", "cd .."};

// What stands at an entry's final name or on its path, and what extraction does about it.
struct Case {
  const char* what;
  std::function<void(fakes::MemoryFileSystem&)> plant;
  Placement placement;
  Files files;       // the disk afterwards
  Lines plainLines;  // the interpreter's lines for the entry in plain mode
};

TEST(Extraction, WritesNewFilesAndReplacesWhateverStandsThereInEitherMode) {
  // Both modes end the same on disk; only plain mode replaces through the copy line, and
  // option mode never runs a line.
  const Case cases[] = {
      {"nothing: linked or moved at its name, with no line",
       [](auto&) {},
       Placement::Written,
       {{"GAME.dir\\media\\x.bmp", "new"}},
       {}},
      {"a file: replaced",
       [](auto& disk) { disk.files["GAME.dir\\media\\x.bmp"] = "old"; },
       Placement::Written,
       {{"GAME.dir\\media\\x.bmp", "new"}},
       kThroughTemp},
      {"a link at the final name: replaced, never written through",
       [](auto& disk) { disk.links = {"GAME.dir\\media\\x.bmp"}; },
       Placement::Written,
       {{"GAME.dir\\media\\x.bmp", "new"}},
       kThroughTemp},
      {"a link at a directory part: not written",
       [](auto& disk) { disk.links = {"GAME.dir\\media"}; },
       Placement::LinkInTheWay,
       {},
       {}},
      {"a directory at the final name: not written",
       [](auto& disk) { disk.directories = {"GAME.dir\\media\\x.bmp"}; },
       Placement::CouldNotBeMade,
       {},
       {}},
      {"a file where a directory part should be: not written",
       [](auto& disk) { disk.files["GAME.dir\\media"] = "file"; },
       Placement::CouldNotBeMade,
       {{"GAME.dir\\media", "file"}},
       {}},
  };
  for (const bool plainMode : {true, false}) {
    for (const bool unnamed : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (plainMode ? ", plain mode" : ", option mode") +
                     (unnamed ? ", without a name" : ", through a temp file"));
        fakes::OutputRig rig;
        rig.out.dosLimits = plainMode;
        rig.disk.unnamedFiles = unnamed;
        c.plant(rig.disk);
        EXPECT_EQ(rig.extract("media\\x.bmp", "new"), c.placement);
        EXPECT_EQ(rig.disk.files, c.files);
        EXPECT_EQ(rig.interpreter.lines, plainMode ? c.plainLines : Lines{});
        EXPECT_TRUE(rig.disk.unfinished.empty());
        EXPECT_EQ(rig.disk.cwd, "");
        // A file without a name needs no temp file: a link at its name is all a new one
        // takes. Plain mode replaces through the temp file of its copy line.
        if (unnamed && !(plainMode && !c.plainLines.empty())) {
          EXPECT_EQ(rig.disk.creates, 0);
        }
        // What is not replaced is not moved aside either, not even for a moment.
        if (c.placement != Placement::Written) {
          EXPECT_EQ(rig.disk.replacing, 0);
        }
      }
    }
  }
}

TEST(Extraction, OptionModeWritesALongEntryOrAKeptOneAsPlainModeDoes) {
  // Longer than a file without a name takes: through a temp file beside its name.
  fakes::OutputRig rig;
  rig.out.dosLimits = false;
  rig.disk.unnamedFiles = true;
  const std::string longer(static_cast<std::size_t>(Extraction::kUnnamedLargest) + 1, 'n');
  EXPECT_EQ(rig.extract("media\\long.bin", longer), Placement::Written);
  EXPECT_EQ(rig.disk.files, (Files{{"GAME.dir\\media\\long.bin", longer}}));
  EXPECT_EQ(rig.disk.creates, 1);
  EXPECT_EQ(rig.disk.unnamed, 0);

  // --skip-existing looks first: a file kept costs no file of its own.
  Extraction keeping(rig.out, Extraction::Existing::Keep);
  rig.disk.creates = 0;
  const Destination kept = keeping.open(EntryName("media\\long.bin", nullptr), 3);
  EXPECT_EQ(kept.file, nullptr);
  EXPECT_EQ(kept.placement, Placement::Kept);
  EXPECT_EQ(rig.disk.creates + rig.disk.unnamed, 0);
}

TEST(Extraction, DirectoriesIgnoreLetterCaseAndFilesKeepIt) {
  fakes::OutputRig rig;
  rig.disk.directories = {"GAME.dir\\MEDIA\\Sounds"};  // left by an earlier run
  for (std::string_view part :
       {"media", "media\\sounds", "Media\\SOUNDS\\new", "Caf\xC3\xA9", "CAF\xC3\x89"}) {
    rig.prepare(std::string(part) + "\\file");
  }
  for (std::string_view name :
       {"media\\sounds\\a.wav", "Media\\Sounds\\A.WAV", "caf\xC3\xA9\\x", "CAF\xC3\x89\\y"}) {
    EXPECT_EQ(rig.extract(name, std::string(name)), Placement::Written) << name;
  }
  EXPECT_EQ(rig.disk.files, (Files{{"GAME.dir\\MEDIA\\Sounds\\a.wav", "media\\sounds\\a.wav"},
                                   {"GAME.dir\\MEDIA\\Sounds\\A.WAV", "Media\\Sounds\\A.WAV"},
                                   {"GAME.dir\\Caf\xC3\xA9\\x", "caf\xC3\xA9\\x"},
                                   {"GAME.dir\\Caf\xC3\xA9\\y", "CAF\xC3\x89\\y"}}));
  EXPECT_EQ(std::count(rig.interpreter.lines.begin(), rig.interpreter.lines.end(),
                       "if not exist \"new\\nul\" md \"new\""),
            1);
}

TEST(Extraction, KeepsExistingFilesWhenAskedAndRefusesUnsafeNames) {
  fakes::OutputRig rig;
  Extraction keeping(rig.out, Extraction::Existing::Keep);
  rig.disk.files["GAME.dir\\a.txt"] = "old";
  const Destination kept = keeping.open(EntryName("a.txt", nullptr), 1);
  EXPECT_EQ(kept.file, nullptr);
  EXPECT_EQ(kept.placement, Placement::Kept);
  EXPECT_EQ(rig.extract("..\\evil.txt", "e"), Placement::UnsafeName);
  EXPECT_EQ(rig.extract("", "e"), Placement::UnsafeName);
  EXPECT_EQ(rig.disk.files, (Files{{"GAME.dir\\a.txt", "old"}}));
}

TEST(Extraction, PreparesNothingForAnUnsafeDirectoryPart) {
  fakes::OutputRig rig;
  for (std::string_view part :
       {"..", "a\\..\\..\\b", ".", "...", "a\\\\b", "\\a", "a\\", "C:", "a/b", "a*"}) {
    rig.prepare(std::string(part) + "\\x");
    EXPECT_EQ(rig.interpreter.lines, Lines{}) << part;
  }
}

TEST(Extraction, AReplacedFileGoesWhereItsDirectoryIsSpeltOnDisk) {
  fakes::OutputRig rig;
  rig.disk.files["GAME.dir\\Media\\b.bmp"] = "old";  // from an earlier run
  rig.prepare("media\\b.bmp");
  EXPECT_EQ(rig.extract("media\\b.bmp", "new"), Placement::Written);
  EXPECT_EQ(rig.disk.files, (Files{{"GAME.dir\\Media\\b.bmp", "new"}}));
  EXPECT_EQ(rig.interpreter.lines.back(), "cd ..");
  EXPECT_EQ(rig.interpreter.lines.end()[-2], "copy/b tmp.tmp \"Media\\b.bmp\">nul");
}

TEST(Extraction, NamesUpTo103Characters) {
  fakes::OutputRig rig;
  EXPECT_EQ(rig.extract(std::string(103, 'n'), "x"), Placement::Written);
  // Again, through tmp1.tmp: the limit counts the line as it was with tmp.tmp.
  rig.disk.files["GAME.dir\\tmp.tmp"] = "taken";
  EXPECT_EQ(rig.extract(std::string(103, 'n'), "y"), Placement::Rewritten);  // one name twice
  EXPECT_EQ(rig.disk.files.at("GAME.dir\\" + std::string(103, 'n')), "y");
  rig.disk.files.erase("GAME.dir\\tmp.tmp");
  expectFailure(ErrorNumber::IllegalFunctionCall, [&] { rig.extract(std::string(104, 'n'), "x"); });
  EXPECT_EQ(rig.disk.files.size(), 1u);
}

TEST(Extraction, AFailureHalfwayLeavesTheOldBytesAndNoPartialFile) {
  for (bool existing : {false, true}) {
    fakes::OutputRig rig;
    if (existing) rig.disk.files["GAME.dir\\a.bin"] = "old bytes";
    rig.disk.fullForAll = 3;
    expectFailure(ErrorNumber::DiskFull, [&] { rig.extract("a.bin", std::string(70000, 'n')); });
    rig.disk.removeUnfinished();  // as the run's end through the failure report does
    const Files expected = existing ? Files{{"GAME.dir\\a.bin", "old bytes"}} : Files{};
    EXPECT_EQ(rig.disk.files, expected);
  }
}

TEST(Extraction, ComparesWithWhatStoodBeforeTheRunAndLooksNowhereElse) {
  // A directory that the run made holds nothing but the run's own files: no name in it is
  // looked at, so that a fresh extraction costs what it did.
  struct Case {
    const char* what;
    bool outputMade;
    Files before;
    std::vector<Placement> placements;  // of old\a.txt, b.txt, new\c.txt, old\a.txt again
    int looks;
  };
  const Case cases[] = {
      {"into a directory the run made",
       true,
       {},
       {Placement::Written, Placement::Written, Placement::Written, Placement::Rewritten},
       0},
      // new\ is not in the listing of the output directory: the run makes it.
      {"over an earlier tree, edited",
       false,
       {{"GAME.dir\\old\\a.txt", "same"}, {"GAME.dir\\b.txt", "edit"}},
       {Placement::Unchanged, Placement::KeptDiffering, Placement::Written, Placement::Rewritten},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::OutputRig rig;
    rig.out.dosLimits = false;
    rig.out.outputDirMade = c.outputMade;
    rig.disk.files = c.before;
    Extraction comparing(rig.out, Extraction::Existing::Compare);
    comparing.start();
    std::vector<Placement> placements;
    for (const auto& [stored, bytes] :
         {std::pair{"old\\a.txt", "same"}, std::pair{"b.txt", "orig"}, std::pair{"new\\c.txt", "c"},
          std::pair{"old\\a.txt", "late"}}) {
      const EntryName name(stored, nullptr);
      comparing.prepare(name);
      const Destination destination = comparing.open(name, 4);
      if (destination.file == nullptr) {
        placements.push_back(destination.placement);
        continue;
      }
      destination.file->append(std::string_view(bytes));
      placements.push_back(comparing.finish());
    }
    EXPECT_EQ(placements, c.placements);
    EXPECT_EQ(rig.disk.looks, c.looks);
    // The edit stays; the second old\a.txt replaces the first, as it does in a new tree.
    EXPECT_EQ(rig.disk.files.at("GAME.dir\\b.txt"), c.outputMade ? "orig" : "edit");
    EXPECT_EQ(rig.disk.files.at("GAME.dir\\old\\a.txt"), "late");
  }
}

TEST(Extraction, OptionModeRemovesTheTempFilesThatAnUnfinishedRunLeftAndNothingElse) {
  // Left in the tree by a run ended by SIGKILL: temp files beside final names, in the output
  // directory and in a directory that holds only files. Beside them, users' files of names
  // much alike, and a directory of the temp files' shape.
  const Files before = {
      {"GAME.dir\\.a.txt.morvik-ab12cd", "part"},
      {"GAME.dir\\k\\d14\\.x.bin.morvik-0z9y8x", "part"},
      {"GAME.dir\\k\\d14\\tmp.tmp", "a user's"},
      {"GAME.dir\\k\\d14\\tmp1.tmp", "a user's"},
      {"GAME.dir\\k\\d14\\.x.morvik-1.tmp", "a user's"},
      {"GAME.dir\\k\\d14\\.x.bin.morvik-AB12CD", "a user's"},
      {"GAME.dir\\k\\d14\\.x.bin.morvik-ab12cd.tmp", "a user's"},
      {"GAME.dir\\k\\d14\\x.bin.morvik-ab12cd", "a user's"},
  };
  struct Case {
    const char* what;
    bool plain;
    bool removed;
  };
  for (const Case& c : {Case{"option mode", false, true}, Case{"plain mode", true, false}}) {
    SCOPED_TRACE(c.what);
    fakes::OutputRig rig;
    rig.out.dosLimits = c.plain;
    rig.disk.files = before;
    rig.disk.directories = {"GAME.dir\\k\\.d.morvik-abc123"};
    Extraction extraction(rig.out,
                          c.plain ? Extraction::Existing::Replace : Extraction::Existing::Compare);
    extraction.start();
    const EntryName name("k\\d14\\x.bin", nullptr);
    extraction.prepare(name);
    extraction.open(name, 1).file->append(std::string_view("x"));
    extraction.finish();
    Files expected = before;
    if (c.removed) {
      expected.erase("GAME.dir\\.a.txt.morvik-ab12cd");
      expected.erase("GAME.dir\\k\\d14\\.x.bin.morvik-0z9y8x");
    }
    expected["GAME.dir\\k\\d14\\x.bin"] = "x";
    EXPECT_EQ(rig.disk.files, expected);
  }
}

TEST(Extraction, ANamePartIsAsLongAsTheOutputDirectorysFileSystemCountsIt) {
  // 255 "é": 510 bytes, and 255 UTF-16 units, which FAT, exFAT and NTFS take.
  std::string e255;
  for (int i = 0; i < 255; ++i) e255 += "\xC3\xA9";
  struct Case {
    const char* what;
    NameLimits limits;
    std::string name;
    Placement placement;
  };
  const Case cases[] = {
      {"vfat, 255 characters of two bytes", {255, 4000, true}, e255, Placement::Written},
      {"vfat, one character more", {255, 4000, true}, e255 + "e", Placement::TooLong},
      {"vfat, a directory part", {255, 4000, true}, e255 + "\\a.txt", Placement::Written},
      {"ext4, 510 bytes", {255, 4000, false}, e255, Placement::TooLong},
      {"ext4, 255 bytes", {255, 4000, false}, std::string(255, 'a'), Placement::Written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::OutputRig rig;
    rig.out.dosLimits = false;
    rig.out.limits = c.limits;
    Extraction extraction(rig.out, Extraction::Existing::Compare);
    extraction.start();
    const EntryName name(c.name, nullptr);
    extraction.prepare(name);
    const Destination destination = extraction.open(name, 1);
    if (destination.file == nullptr) {
      EXPECT_EQ(destination.placement, c.placement);
      continue;
    }
    destination.file->append(std::string_view("x"));
    EXPECT_EQ(extraction.finish(), c.placement);
    EXPECT_EQ(rig.disk.files.at("GAME.dir\\" + c.name), "x");
  }
}

TEST(Extraction, AFileThatACaseBlindFileSystemTookForAnEarlierEntrysIsReplacedAndTold) {
  // readme.txt, README.TXT and ReadMe.Txt are one file there: each later entry replaces the
  // one before, named, and the name stays as first spelt. A file system that tells them
  // apart keeps three files, and nothing more is looked at.
  struct Case {
    const char* what;
    bool dos;
    Extraction::Existing existing;
    bool outputMade;
    bool unnamed;
  };
  const Case cases[] = {
      {"plain mode, through the copy line", true, Extraction::Existing::Replace, false, false},
      {"option mode, files without a name", false, Extraction::Existing::Compare, true, true},
      {"option mode, temp files beside", false, Extraction::Existing::Compare, true, false},
      {"option mode, into a directory that stood", false, Extraction::Existing::Compare, false,
       true},
  };
  // Names with ASCII letters, and names with none (Cyrillic), whose case is turned otherwise.
  using Entries = std::vector<std::pair<const char*, const char*>>;
  const Entries ascii = {{"readme.txt", "lower"}, {"README.TXT", "UPPER"}, {"ReadMe.Txt", "mixed"}};
  const Entries cyrillic = {{"\xd0\xb4\xd0\xbe\xd0\xbc", "lower"},
                            {"\xd0\x94\xd0\x9e\xd0\x9c", "UPPER"},
                            {"\xd0\x94\xd0\xbe\xd0\xbc", "mixed"}};
  for (const Case& c : cases) {
    for (const bool caseBlind : {true, false}) {
      for (const Entries* set : {&ascii, &cyrillic}) {
        const Entries& entries = *set;
        const std::string first = entries[0].first;
        const std::string second = entries[1].first;
        SCOPED_TRACE(std::string(c.what) + (caseBlind ? ", case-blind" : ", telling case") +
                     (set == &ascii ? "" : ", no ASCII letter"));
        fakes::OutputRig rig;
        rig.out.dosLimits = c.dos;
        rig.out.outputDirMade = c.outputMade;
        rig.disk.caseBlind = caseBlind;
        rig.disk.unnamedFiles = c.unnamed;
        Extraction extraction(rig.out, c.existing);
        extraction.start();
        std::vector<Placement> placements;
        std::vector<std::string> replaced;
        for (const auto& [stored, bytes] : entries) {
          const EntryName name(stored, nullptr);
          extraction.prepare(name);
          const Destination destination = extraction.open(name, 5);
          ASSERT_NE(destination.file, nullptr);
          destination.file->append(std::span<const char>(bytes, 5));
          placements.push_back(extraction.finish());
          replaced.emplace_back(extraction.replacedPath());
        }
        if (caseBlind) {
          EXPECT_EQ(placements,
                    (std::vector{Placement::Written, Placement::Rewritten, Placement::Rewritten}));
          EXPECT_EQ(replaced, (std::vector<std::string>{"", first, second}));
          EXPECT_EQ(rig.disk.files, (Files{{"GAME.dir\\" + first, "mixed"}}));
        } else {
          EXPECT_EQ(placements, std::vector(3, Placement::Written));
          EXPECT_EQ(replaced, std::vector<std::string>(3));
          EXPECT_EQ(rig.disk.files.size(), 3u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace morvik
