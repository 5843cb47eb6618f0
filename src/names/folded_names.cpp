/*
 * Walks a name part by part through two tables, one of directories and one of files, each keyed by
 * a parent directory's number and a case-folded part. Checking and adding share one walk, which
 * writes only where the object is not const. Each directory found becomes the parent for the next
 * part, and spelling a name follows the same numbers into the kept text.
 */
#include "names/folded_names.h"

#include <type_traits>

#include "names/case_fold.h"
#include "names/parts.h"

namespace morvik {

// The leading 0 is where directory 1's spelling starts, so spelt_[n - 1] exists for every n from
// 1.
FoldedNames::FoldedNames(Spellings spellings)
    : keepSpellings_(spellings == Spellings::Kept), spelt_{0} {}

template <typename Self>
FoldedNames::Clash FoldedNames::meet(Self& self, std::string_view name) {
  // A name is added where `self` may be changed; else only looked for.
  constexpr bool kAdding = !std::is_const_v<Self>;
  Clash clash;
  uint32_t at = kTop;
  for (const Part& part : partsOf(name)) {
    const std::string folded = foldCase(part.text);
    if (part.last) {
      if constexpr (kAdding) {
        clash.sameName = !self.files_.insert(at, folded, 0).second;
      } else {
        clash.sameName = self.files_.find(at, folded) != NameTable::kNone;
      }
      if (self.directories_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
      break;
    }
    if (self.files_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
    if constexpr (kAdding) {
      // Numbers start at 1 because 0 is the top. A directory already there keeps its number and
      // first spelling: "Data\a" then "DATA\b" leaves "Data", with spelt_ {0, 4}.
      const auto [directory, added] =
          self.directories_.insert(at, folded, static_cast<uint32_t>(self.directories_.size() + 1));
      if (added && self.keepSpellings_) {
        self.spellings_ += part.text;
        self.spelt_.push_back(static_cast<uint32_t>(self.spellings_.size()));
      }
      at = directory;
    } else {
      at = self.directories_.find(at, folded);
      // Nothing has been added below a directory that is not known.
      if (at == NameTable::kNone) break;
    }
  }
  return clash;
}

FoldedNames::Clash FoldedNames::check(std::string_view name) const { return meet(*this, name); }

FoldedNames::Clash FoldedNames::add(std::string_view name) { return meet(*this, name); }

std::string FoldedNames::spell(std::string_view name) const {
  if (!keepSpellings_) return std::string(name);
  std::string spelt;
  spelt.reserve(name.size());
  uint32_t at = kTop;
  for (const Part& part : partsOf(name)) {
    // Once a directory is unknown, `at` stays kNone and the remaining parts are copied as given.
    if (at != NameTable::kNone && !part.last) at = directories_.find(at, foldCase(part.text));
    if (at != NameTable::kNone && !part.last) {
      spelt.append(spellings_, spelt_[at - 1], spelt_[at] - spelt_[at - 1]);
    } else {
      spelt += part.text;
    }
    if (!part.last) spelt += '\\';
  }
  return spelt;
}

}  // namespace morvik
