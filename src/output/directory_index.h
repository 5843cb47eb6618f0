#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/keyed_hash.h"

namespace morvik {

/// The directories of the output tree that a run has met, each under its parent: how it is
/// spelt on disk, whether its directory part has been prepared, and whether the names below
/// it on disk are known. Names match ignoring letter case (foldCase), as the file system the
/// game was made on compared them.
///
/// Each directory costs about 50 bytes beside its name: a 20-byte record, its name in one
/// shared text, and a slot of an open-addressed table that is at most half full. Slots are
/// found by a hash under a key of the index's own, so that names chosen to meet in one slot
/// cost what other names cost.
class DirectoryIndex {
 public:
  using Id = uint32_t;
  /// The output directory itself.
  static constexpr Id kTop = 0;

  DirectoryIndex();

  /// The directory below `parent` whose name folds to `folded`, when one is known.
  std::optional<Id> find(Id parent, std::string_view folded) const;
  /// Records the directory `name` below `parent`, spelt so; the one known already when a
  /// name that folds alike is.
  Id add(Id parent, std::string_view name);

  std::string_view nameOf(Id id) const;
  Id parentOf(Id id) const { return records_[id].parent; }

  /// Its directory part has been prepared: its directories made, as far as they could be.
  bool prepared(Id id) const { return (records_[id].flags & kPrepared) != 0; }
  void markPrepared(Id id) { records_[id].flags |= kPrepared; }
  /// The directories below it on disk have been looked for.
  bool listed(Id id) const { return (records_[id].flags & kListed) != 0; }
  /// Every directory below it on disk is recorded: one not found is not there. So it is for
  /// a directory that a complete listing of its parent did not find.
  bool complete(Id id) const { return (records_[id].flags & kComplete) != 0; }
  void markListed(Id id, bool complete) {
    records_[id].flags |= complete ? kListed | kComplete : kListed;
  }
  /// It did not stand when the run began: nothing in it is older than the run.
  bool fresh(Id id) const { return (records_[id].flags & kFresh) != 0; }
  void markFresh(Id id) { records_[id].flags |= kFresh; }
  /// Whether its file system has been asked if it takes two names for one there (see
  /// Extraction), and what it answered.
  bool probed(Id id) const { return (records_[id].flags & kProbed) != 0; }
  bool caseBlind(Id id) const { return (records_[id].flags & kCaseBlind) != 0; }
  void markProbed(Id id, bool caseBlind) {
    records_[id].flags |= caseBlind ? kProbed | kCaseBlind : kProbed;
  }

 private:
  static constexpr uint8_t kPrepared = 1;
  static constexpr uint8_t kListed = 2;
  static constexpr uint8_t kComplete = 4;
  static constexpr uint8_t kFresh = 8;
  static constexpr uint8_t kProbed = 16;
  static constexpr uint8_t kCaseBlind = 32;

  struct Record {
    Id parent = kTop;
    uint32_t nameAt = 0;  // where its name starts in `names_`
    uint32_t hash = 0;    // of the parent and the folded name
    uint32_t nameLength = 0;
    uint8_t flags = 0;
  };

  uint32_t hashOf(Id parent, std::string_view folded) const;
  /// The slot where `folded` below `parent` is, or the empty one where it would go.
  std::size_t slotOf(Id parent, std::string_view folded, uint32_t hash) const;
  void grow();

  HashKey key_ = HashKey::drawn();
  std::vector<Record> records_;
  std::string names_;
  std::vector<Id> slots_;  // record id + 1; 0 for an empty slot
};

}  // namespace morvik
