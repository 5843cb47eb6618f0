#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_table.h"

namespace morvik {

/// The names of a game's entries as the file system it was made on saw them, letter case
/// ignored (see foldCase): each name a file, each of its directory parts a directory. Tells
/// what one more name would meet there: a file of its name, a file where it has a directory,
/// or a directory of its name. So test mode finds the names that extraction cannot make as
/// stored, and a repack keeps them out of a game.
///
/// Each name costs its folded parts once: a file its last part, a directory its part below
/// its parent, whatever the depth; no prefix of a name is kept whole.
class FoldedNames {
 public:
  struct Clash {
    bool sameName = false;          // a name added before is this one
    bool fileAndDirectory = false;  // it would be a file and a directory at once
  };

  /// Whether each directory's spelling as first added is kept too, for `spell`.
  enum class Spellings { Dropped, Kept };

  explicit FoldedNames(Spellings spellings = Spellings::Dropped);

  /// What `name` ("\" between parts) would meet among the names added.
  Clash check(std::string_view name) const;
  /// Adds `name` and tells what it met, as `check` does.
  Clash add(std::string_view name);
  /// `name` with each of its directory parts spelt as the first name added that has that
  /// directory spells it; a part that no name added has stays as it is, and so does the last.
  /// Without spellings kept, `name` as it is.
  std::string spell(std::string_view name) const;

 private:
  static constexpr uint32_t kTop = 0;

  /// What `name` meets, as check and add tell it; added too where `self` is not const.
  template <typename Self>
  static Clash meet(Self& self, std::string_view name);

  bool keepSpellings_;
  NameTable directories_;  // (parent, folded part) -> directory number, from 1
  NameTable files_;        // (directory, folded last part)
  // Each directory's spelling as first added: directory n's from spelt_[n - 1] to spelt_[n]
  // in `spellings_`.
  std::string spellings_;
  std::vector<uint32_t> spelt_;
};

}  // namespace morvik
