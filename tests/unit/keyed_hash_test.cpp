#include "names/keyed_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_table.h"
#include "output/directory_index.h"

namespace morvik {
namespace {

// The key 00 01 ... 0f and the message 00 01 ... of the SipHash paper's vectors.
constexpr HashKey kVectorKey{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};

std::string counting(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(i);
  return text;
}

TEST(KeyedHash, GivesSipHashsPublishedVectors) {
  EXPECT_EQ(sipHash64(kVectorKey, "", 2, 4), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(sipHash64(kVectorKey, counting(15), 2, 4), 0xa129ca6149be45e5ull);
  const Digest wide = sipHash128(kVectorKey, "", 2, 4);
  EXPECT_EQ(wide.lo, 0xe6a825ba047f81a3ull);
  EXPECT_EQ(wide.hi, 0x930255c71472f66dull);
}

TEST(KeyedHash, DependsOnTheKeyAndEveryByteOfTheText) {
  const HashKey a = HashKey::drawn();
  const HashKey b = HashKey::drawn();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  const std::string text = counting(40);
  EXPECT_NE(keyedHash(a, text), keyedHash(b, text));
  std::set<uint64_t> hashes;
  std::set<std::pair<uint64_t, uint64_t>> digests;
  for (std::size_t length = 0; length <= text.size(); ++length) {
    hashes.insert(keyedHash(a, std::string_view(text).substr(0, length)));
    const Digest digest = keyedDigest(a, std::string_view(text).substr(0, length));
    digests.insert({digest.lo, digest.hi});
  }
  std::string changed = text;
  changed[39] ^= 1;
  hashes.insert(keyedHash(a, changed));
  EXPECT_EQ(hashes.size(), text.size() + 2);
  EXPECT_EQ(digests.size(), text.size() + 1);
}

// Names whose unkeyed hash (the standard library's, as the tables of names once used it,
// folded to 32 bits) ends in `bits` zero bits: all of them would fall into one slot of a
// table of up to 2^bits slots, and probing would cost the square of their count.
std::vector<std::string> collidingNames(std::size_t count, int bits) {
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  std::vector<std::string> names;
  std::string name = "FLOODNAM-----";
  for (uint64_t number = 0; names.size() < count; ++number) {
    uint64_t digits = number;
    for (int i = 0; i < 5; ++i, digits /= 36)
      name[12 - i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[digits % 36];
    const uint64_t hash = std::hash<std::string_view>{}(name);
    if (((hash ^ (hash >> 32)) & mask) == 0) names.push_back(name);
  }
  return names;
}

TEST(KeyedHash, SpreadsNamesThatCollideUnderAnUnkeyedHash) {
  constexpr int kBits = 12;
  const std::vector<std::string> names = collidingNames(1 << kBits, kBits);
  const HashKey key = HashKey::drawn();
  std::set<uint64_t> slots;
  for (const std::string& name : names) slots.insert(keyedHash(key, name) & ((1 << kBits) - 1));
  // At random, 4096 names take about 63% of 4096 slots; one slot is what the flood aims at.
  EXPECT_GT(slots.size(), names.size() / 2);

  // The tables of names hold and find every one of them.
  NameTable table;
  DirectoryIndex index;
  for (uint32_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(table.insert(0, names[i], i).second);
    ASSERT_EQ(index.add(DirectoryIndex::kTop, names[i]), i + 1);
  }
  for (uint32_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(table.find(0, names[i]), i);
    EXPECT_EQ(table.find(1, names[i]), NameTable::kNone);
    EXPECT_EQ(index.find(DirectoryIndex::kTop, names[i]), i + 1);
  }
}

}  // namespace
}  // namespace morvik
