/*
 * Looks up a 32-bit number by parent and name through linear probing, where a slot points to a
 * record in `text_`. Both find and insert build a Key and let slotOf pick the slot: a filled one
 * is the match, an empty one means the name is not held. Insert then appends a record and points
 * the empty slot at it. Growing rebuilds the slots alone, from what the records hold.
 */
#include "names/name_table.h"

#include <cstring>
#include <new>

#include "names/little_endian.h"

namespace morvik {
namespace {

using little_endian::read;
using little_endian::write;

// The parent's number is mixed into the name's hash rather than hashed with it, so that a
// short name is hashed where it stands, without a copy.
uint32_t mixed(uint64_t hash, uint32_t parent) {
  hash ^= uint64_t{parent} * kGoldenGamma;
  // Slots are picked by the low bits, so the upper half is folded in before the cut to 32 bits
  // drops it.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

NameTable::NameTable() : NameTable(HashKey::drawn()) {}

// The slot count must be a power of two, as size - 1 serves as the mask; grow keeps it so by
// doubling.
NameTable::NameTable(const HashKey& key) : key_(key), slots_(16, 0) {}

// For a short name the Key views the caller's bytes, so it must not outlive them.
NameTable::Key NameTable::keyOf(uint32_t parent, std::string_view name) const {
  Key key{parent, name, false, {}, 0};
  if (name.size() <= kInline) {
    key.hash = mixed(keyedHash(key_, name), parent);
  } else {
    key.name = {};
    key.digested = true;
    key.digest = keyedDigest(key_, name);
    key.hash = mixed(key.digest.lo, parent);
  }
  return key;
}

// Must agree with keyOf bit for bit, or grow would seat a record where slotOf does not look.
uint32_t NameTable::hashAt(uint32_t at) const {
  const char* record = text_.data(at);
  const auto parent = static_cast<uint32_t>(read(record, 4));
  const auto length = static_cast<uint8_t>(record[8]);
  if (length == kDigested) return mixed(read(record + kHead, 8), parent);
  return mixed(keyedHash(key_, std::string_view(record + kHead, length)), parent);
}

bool NameTable::holds(uint32_t at, const Key& key) const {
  const char* record = text_.data(at);
  if (read(record, 4) != key.parent) return false;
  const auto length = static_cast<uint8_t>(record[8]);
  if (key.digested) {
    return length == kDigested && read(record + kHead, 8) == key.digest.lo &&
           read(record + kHead + 8, 8) == key.digest.hi;
  }
  // A digested record cannot match here: its length byte is 255, and a short name has at most
  // kInline bytes.
  return length == key.name.size() &&
         std::memcmp(record + kHead, key.name.data(), key.name.size()) == 0;
}

uint32_t NameTable::valueAt(uint32_t at) const {
  return static_cast<uint32_t>(read(text_.data(at) + 4, 4));
}

// Ends because insert keeps at least half the slots empty. The mask wraps the walk: of 16 slots,
// hash 0x2F tries 15, then 0.
std::size_t NameTable::slotOf(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = key.hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0 || holds(held - 1, key)) return slot;
  }
}

uint32_t NameTable::find(uint32_t parent, std::string_view name) const {
  const uint32_t held = slots_[slotOf(keyOf(parent, name))];
  return held == 0 ? kNone : valueAt(held - 1);
}

std::pair<uint32_t, bool> NameTable::insert(uint32_t parent, std::string_view name,
                                            uint32_t value) {
  const Key key = keyOf(parent, name);
  const std::size_t slot = slotOf(key);
  if (slots_[slot] != 0) return {valueAt(slots_[slot] - 1), false};
  char head[kHead + sizeof(Digest)];
  write(head, parent, 4);
  write(head + 4, value, 4);
  uint32_t at = 0;
  if (key.digested) {
    head[8] = static_cast<char>(kDigested);
    write(head + kHead, key.digest.lo, 8);
    write(head + kHead + 8, key.digest.hi, 8);
    at = text_.keep(std::string_view(head, sizeof head));
  } else {
    head[8] = static_cast<char>(name.size());
    at = text_.keep(std::string_view(head, kHead), name);
  }
  // A record is never at the store's last position, so that + 1 stays within 32 bits.
  slots_[slot] = at + 1;
  // With 16 slots the ninth name gives 18 > 16, and the table doubles to 32.
  if (++count_ * 2 > slots_.size()) grow();
  return {value, true};
}

void NameTable::grow() {
  std::vector<uint32_t> slots(slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (const uint32_t held : slots_) {
    if (held == 0) continue;
    // Held records all differ, so the first empty slot will do, without comparing names.
    std::size_t slot = hashAt(held - 1) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
  slots_ = std::move(slots);
}

}  // namespace morvik
