/*
 * Keeps a tree of directories as records linked to their parents, found through a hash table with
 * linear probing. `find` and `add` share one probe, which ends at the match or at the empty slot
 * where a new record goes. Records are never removed, so ids stay valid and probe chains have no
 * gaps.
 */
#include "output/directory_index.h"

#include <new>

#include "names/case_fold.h"

namespace morvik {

DirectoryIndex::DirectoryIndex() : records_(1), slots_(16, 0) {}

uint32_t DirectoryIndex::hashOf(Id parent, std::string_view folded) const {
  const uint64_t hash = keyedHash(key_, folded) ^ (uint64_t{parent} * kGoldenGamma);
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The view points into the shared text, so a later `add` may invalidate it.
std::string_view DirectoryIndex::nameOf(Id id) const {
  const Record& record = records_[id];
  return std::string_view(names_).substr(record.nameAt, record.nameLength);
}

std::size_t DirectoryIndex::slotOf(Id parent, std::string_view folded, uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Id held = slots_[slot];
    if (held == 0) return slot;
    const Record& record = records_[held - 1];
    // The cheap comparisons come first, as the stored name keeps its disk spelling and must be
    // folded anew.
    if (record.hash == hash && record.parent == parent && foldCase(nameOf(held - 1)) == folded) {
      return slot;
    }
  }
}

std::optional<DirectoryIndex::Id> DirectoryIndex::find(Id parent, std::string_view folded) const {
  const Id held = slots_[slotOf(parent, folded, hashOf(parent, folded))];
  if (held == 0) return std::nullopt;
  return held - 1;
}

DirectoryIndex::Id DirectoryIndex::add(Id parent, std::string_view name) {
  const std::string folded = foldCase(name);
  const uint32_t hash = hashOf(parent, folded);
  std::size_t slot = slotOf(parent, folded, hash);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  if (names_.size() > UINT32_MAX - name.size()) throw std::bad_alloc();
  const auto id = static_cast<Id>(records_.size());
  records_.push_back(
      {parent, static_cast<uint32_t>(names_.size()), hash, static_cast<uint32_t>(name.size()), 0});
  names_ += name;
  slots_[slot] = id + 1;
  // The top directory has a record but no slot: with 16 slots, the eighth directory added makes 9
  // records and doubles the table. The empty slots left are what end the loop in `slotOf`.
  if (records_.size() * 2 > slots_.size()) grow();
  return id;
}

void DirectoryIndex::grow() {
  std::vector<Id> slots(slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (Id held : slots_) {
    if (held == 0) continue;
    // The stored hash is enough to place a record again, without folding its name.
    std::size_t slot = records_[held - 1].hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = held;
  }
  slots_ = std::move(slots);
}

}  // namespace morvik
