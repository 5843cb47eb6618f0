#include "output/extraction.h"

#include <algorithm>

#include "host/failure.h"
#include "names/case_fold.h"
#include "names/placeable.h"
#include "output/command_line.h"
#include "output/directory_tree.h"
#include "output/placement.h"

namespace morvik {

void Extraction::start() {
  outputMade_ = runLine(out_, makeDirectoryLine(out_.outputDirName()));
}

std::string Extraction::pathOf(DirectoryIndex::Id id) const {
  // Filled from its end, walking up from the deepest part: a deep path takes no list of parts.
  std::size_t length = 0;
  for (DirectoryIndex::Id at = id; at != DirectoryIndex::kTop; at = index_.parentOf(at)) {
    length += index_.nameOf(at).size() + 1;
  }
  std::string path(length == 0 ? 0 : length - 1, '\\');
  std::size_t end = path.size();
  for (DirectoryIndex::Id at = id; at != DirectoryIndex::kTop; at = index_.parentOf(at)) {
    const std::string_view name = index_.nameOf(at);
    end -= name.size();
    std::copy(name.begin(), name.end(), path.begin() + static_cast<std::ptrdiff_t>(end));
    if (end > 0) --end;  // the separator before it
  }
  return path;
}

void Extraction::list(DirectoryIndex::Id id) {
  // What the output tree holds already names the directory, as a re-extraction finds it.
  std::string path = out_.outputDir;
  if (id != DirectoryIndex::kTop) {
    path += '\\';
    path += pathOf(id);
  }
  auto onDisk = out_.files.listDirectories(path);
  index_.markListed(id, onDisk.has_value());
  if (!onDisk) return;
  for (const std::string& name : *onDisk) {
    if (name.find('\\') == std::string::npos) index_.add(id, name);  // else it reads as two parts
  }
}

const Extraction::Spelt& Extraction::directoryOf(const EntryName& name) {
  if (name.directory().text == spelt_.part) return spelt_;
  DirectoryIndex::Id at = DirectoryIndex::kTop;
  const std::vector<NamePiece>& parts = name.parts();
  for (auto part = parts.begin(); part + 1 != parts.end(); ++part) {
    const std::string folded = foldCase(part->text);
    std::optional<DirectoryIndex::Id> known = index_.find(at, folded);
    if (!known && !index_.listed(at)) {
      list(at);
      known = index_.find(at, folded);
    }
    if (!known) {
      known = index_.add(at, part->text);
      // A directory that is not on disk has nothing below it to list.
      if (index_.complete(at)) index_.markListed(*known, true);
    }
    at = *known;
  }
  spelt_ = {std::string(name.directory().text), pathOf(at), at};
  return spelt_;
}

void Extraction::prepare(const EntryName& name) {
  making_.clear();
  // A part that may not be placed, or could not be, makes nothing and needs no spelling.
  const std::string_view directory = name.directory().text;
  if (!isPlaceable(directory) || !fitsLimits(directory, out_.limits)) return;
  const Spelt& spelt = directoryOf(name);
  const DirectoryIndex::Id id = spelt.id;
  if (index_.prepared(id)) return;
  index_.markPrepared(id);
  making_ = spelt.path;
  // Each directory is spelt as it stands on disk and counts as long as the entry stores it.
  std::vector<LineName> directories(name.parts().size() - 1, LineName(std::string_view{}));
  std::size_t i = directories.size();
  for (DirectoryIndex::Id at = id; at != DirectoryIndex::kTop; at = index_.parentOf(at)) {
    --i;
    directories[i] = {index_.nameOf(at), name.parts()[i].stored.size()};
  }
  createDirectoryPath(out_, directories);
}

Destination Extraction::open(const EntryName& name) {
  making_.clear();
  if (!isPlaceableEntryName(name.text())) return {nullptr, Placement::UnsafeName};
  if (!fitsLimits(name.text(), out_.limits)) return {nullptr, Placement::TooLong};
  // The name must fit the copy line, whichever way the entry is then written.
  checkLineLength(out_, copyLine(kTempName, {name.text(), name.stored().size()}));
  // Below the output directory, under the spelling its directory has there.
  const Spelt& spelt = directoryOf(name);
  placedIn_ = spelt.id;
  const std::string_view leaf = name.leaf().text;
  placed_ = spelt.path.empty() ? std::string(leaf) : spelt.path + '\\' + std::string(leaf);
  leafSize_ = leaf.size();
  making_ = placed_;

  switch (out_.files.standingOf(out_.outputDir + "\\" + placed_)) {
    case Standing::Free:
      // Nothing stands there: the bytes go beside it first.
      if (WriteFile* file = temp_.openBeside(out_, spelt.path, leaf)) {
        beside_ = true;
        return {file};
      }
      if (!outputMade_) throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
      break;
    case Standing::Exists:
      if (keepExisting_) return {nullptr, Placement::Kept};
      beside_ = false;
      return {&temp_.open(out_, placed_)};
    case Standing::LinkInTheWay:
      return {nullptr, Placement::LinkInTheWay};
    case Standing::NoDirectory:
      // Without the output directory no entry can be written: that ends the run.
      if (!outputMade_) throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
      break;
    case Standing::Directory:
    case Standing::Created:  // not an answer of standingOf
    case Standing::Found:
      break;
  }
  return {nullptr, Placement::CouldNotBeMade};
}

Placement Extraction::finish() {
  Placement placement = place();
  making_.clear();
  if (placement == Placement::Written) {
    const std::string_view leaf = std::string_view(placed_).substr(placed_.size() - leafSize_);
    const std::string name = out_.caseBlindNames ? foldCase(leaf) : std::string(leaf);
    if (!written_.insert(placedIn_, name, 0).second) placement = Placement::Rewritten;
  }
  return placement;
}

Placement Extraction::place() {
  temp_.close();
  if (!beside_) {
    return placeFromTemp(out_, temp_, placed_) ? Placement::Written : Placement::CouldNotBeMade;
  }
  const std::string from = out_.outputDir + "\\" + temp_.name();
  const std::string to = out_.outputDir + "\\" + placed_;
  Placement placement = Placement::Written;
  if (!out_.files.moveNew(from, to, false)) {
    // Something has taken the name since it was looked at: it is replaced, or kept as asked.
    if (keepExisting_) {
      placement = Placement::Kept;
    } else if (!out_.files.moveNew(from, to, true)) {
      placement = Placement::CouldNotBeMade;
    }
    if (placement != Placement::Written) out_.files.removeFile(from);
  }
  temp_.release();
  return placement;
}

}  // namespace morvik
