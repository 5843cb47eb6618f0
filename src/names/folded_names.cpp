#include "names/folded_names.h"

#include "names/case_fold.h"
#include "names/parts.h"

namespace morvik {

FoldedNames::FoldedNames(bool spellings) : keepSpellings_(spellings), spelt_{0} {}

FoldedNames::Clash FoldedNames::check(std::string_view name) const {
  Clash clash;
  uint32_t at = kTop;
  for (const Part& part : partsOf(name)) {
    const std::string folded = foldCase(part.text);
    if (part.last) {
      clash.sameName = files_.find(at, folded) != NameTable::kNone;
      if (directories_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
      break;
    }
    if (files_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
    at = directories_.find(at, folded);
    // Nothing has been added below a directory that is not known.
    if (at == NameTable::kNone) break;
  }
  return clash;
}

FoldedNames::Clash FoldedNames::add(std::string_view name) {
  Clash clash;
  uint32_t at = kTop;
  for (const Part& part : partsOf(name)) {
    const std::string folded = foldCase(part.text);
    if (part.last) {
      clash.sameName = !files_.insert(at, folded, 0).second;
      if (directories_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
      break;
    }
    if (files_.find(at, folded) != NameTable::kNone) clash.fileAndDirectory = true;
    const auto [directory, added] =
        directories_.insert(at, folded, static_cast<uint32_t>(directories_.size() + 1));
    if (added && keepSpellings_) {
      spellings_ += part.text;
      spelt_.push_back(static_cast<uint32_t>(spellings_.size()));
    }
    at = directory;
  }
  return clash;
}

std::string FoldedNames::spell(std::string_view name) const {
  if (!keepSpellings_) return std::string(name);
  std::string spelt;
  spelt.reserve(name.size());
  uint32_t at = kTop;
  for (const Part& part : partsOf(name)) {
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
