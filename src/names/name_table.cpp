/*
 * Finds numbers by parent and name through an open-addressed table whose slots point at records in
 * an append-only store. Lookup and insertion share one probe, which ends at the matching record or
 * at the first empty slot. Insertion writes the record before its slot, so a store that throws
 * leaves the table as it was.
 */
#include "names/name_table.h"

#include <cstring>
#include <functional>
#include <new>

namespace morvik {
namespace {

void put(char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t get(const char* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(at[i]);
  return value;
}

}  // namespace

// The slot count must stay a power of two, since probes wrap by masking with size - 1; grow()
// keeps it so by doubling.
NameTable::NameTable() : slots_(16, 0) {}

uint32_t NameTable::hashOf(uint32_t parent, std::string_view name) {
  const std::size_t hash = std::hash<std::string_view>{}(name) ^ (parent * 0x9E3779B1u);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

bool NameTable::holds(uint32_t at, uint32_t parent, std::string_view name) const {
  const char* record = text_.data(at);
  // The lengths are compared before the bytes, so that memcmp stays within the record's name.
  return get(record, 4) == parent && get(record + 8, 2) == name.size() &&
         std::memcmp(record + kHead, name.data(), name.size()) == 0;
}

uint32_t NameTable::valueAt(uint32_t at) const { return get(text_.data(at) + 4, 4); }

std::size_t NameTable::slotOf(uint32_t parent, std::string_view name, uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // Only a match or an empty slot ends this loop, so the table must never be full.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = slots_[slot];
    if (held == 0 || holds(held - 1, parent, name)) return slot;
  }
}

uint32_t NameTable::find(uint32_t parent, std::string_view name) const {
  const uint32_t held = slots_[slotOf(parent, name, hashOf(parent, name))];
  return held == 0 ? kNone : valueAt(held - 1);
}

std::pair<uint32_t, bool> NameTable::insert(uint32_t parent, std::string_view name,
                                            uint32_t value) {
  const std::size_t slot = slotOf(parent, name, hashOf(parent, name));
  if (slots_[slot] != 0) return {valueAt(slots_[slot] - 1), false};
  if (name.size() > UINT16_MAX) throw std::bad_alloc();
  char head[kHead];
  put(head, parent, 4);
  put(head + 4, value, 4);
  put(head + 8, static_cast<uint32_t>(name.size()), 2);
  const uint32_t at = text_.keep(std::string_view(head, kHead), name);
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
    const char* record = text_.data(held - 1);
    const std::string_view name(record + kHead, get(record + 8, 2));
    // The hash is not kept, so it is worked out again from the record. The names held all differ,
    // so the first empty slot will do without comparing any.
    std::size_t slot = hashOf(get(record, 4), name) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
  slots_ = std::move(slots);
}

}  // namespace morvik
