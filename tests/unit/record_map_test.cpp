#include "archive/record_map.h"

#include <gtest/gtest.h>

#include "archive/record_writer.h"
#include "fakes.h"
#include "fixture.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;

/// The map of `bytes`, and the input that its long names are read back from.
struct Mapped {
  std::unique_ptr<InputFile> input;
  std::optional<RecordMap> map;
  const RecordMap* operator->() const { return &*map; }
  explicit operator bool() const { return map.has_value(); }
};

Mapped mapOf(const std::string& bytes) {
  Mapped mapped{std::make_unique<InputFile>(std::make_unique<fakes::MemoryFile>(bytes)), {}};
  const Verdict verdict = validateAppendedData(*mapped.input);
  EXPECT_TRUE(verdict.accepted());
  mapped.map = mapRecords(*mapped.input, verdict);
  return mapped;
}

TEST(RecordMap, MapsAWellFormedInputRecordByRecord) {
  Executable exe;
  // Names of every length: the two long ones are read back from the input, not kept.
  exe.entries = {entry("a.txt", "one"), entry(std::string(RecordMap::kLongestKept, 'k'), "5"),
                 entry("b\\c", ""), entry(std::string(32766, 'L'), "long"), entry("d", "four")};
  const std::string bytes = exe.bytes();
  const Mapped map = mapOf(bytes);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->dataStart, exe.dataStart());
  EXPECT_EQ(map->footerAt, static_cast<int64_t>(bytes.size()) - 8);
  EXPECT_LT(map->names.size(), RecordMap::kLongestKept + 20);
  ASSERT_EQ(map->records.size(), 5u);
  // Each record's bytes, read back from where the map says, are the record as written.
  int64_t at = map->entriesStart;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(std::string(map->name(map->records[i])) + '\0', exe.entries[i].name);
    const MappedRecord& record = map->records[i];
    EXPECT_EQ(record.recordOffset, at);
    const std::string head = recordHead(map->storedName(record), record.dataLength);
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(at), head.size()), head);
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(record.dataOffset()),
                           static_cast<std::size_t>(record.dataLength)),
              exe.entries[i].data);
    at = record.dataOffset() + record.dataLength;
  }
  EXPECT_EQ(at, map->footerAt);
}

TEST(RecordMap, RefusesWhatIsNotWellFormed) {
  struct Case {
    const char* what;
    std::function<void(Executable&)> change;
    bool mapped;
  };
  const Case cases[] = {
      {"no entries at all", [](Executable& exe) { exe.entries.clear(); }, true},
      {"an empty name but for its terminating byte",
       [](Executable& exe) { exe.entries.push_back(entry("", "x")); }, true},
      {"data past the end", [](Executable& exe) { exe.entries.back().dataLength = 50; }, false},
      {"records that end in the footer", [](Executable& exe) { exe.entries.back().dataLength = 2; },
       false},
      {"a negative data length", [](Executable& exe) { exe.entries[0].dataLength = -1; }, false},
      {"a name count of zero",
       [](Executable& exe) {
         exe.entries.push_back({"x", "", 0, {}});
       },
       false},
      {"a lead record whose data goes back", [](Executable& exe) { exe.lead2.dataLength = -4; },
       false},
      {"a lead record whose data reaches into the footer",
       [](Executable& exe) {
         exe.entries.clear();
         exe.lead2.data = "abcd";
         exe.lead2.dataLength = 8;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Executable exe;
    exe.entries = {entry("a.txt", "one"), entry("b.txt", "two")};
    c.change(exe);
    EXPECT_EQ(static_cast<bool>(mapOf(exe.bytes())), c.mapped);
  }
}

TEST(RecordHead, IsTheTwoLengthsAroundTheName) {
  EXPECT_EQ(recordHead(std::string("ab\0", 3), 258), std::string("\x03\x00\x00\x00"
                                                                 "ab\x00"
                                                                 "\x02\x01\x00\x00",
                                                                 11));
  EXPECT_EQ(recordHead("", 0), std::string(8, '\0'));
}

}  // namespace
}  // namespace morvik
