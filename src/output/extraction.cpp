#include "output/extraction.h"

#include <algorithm>
#include <utility>

#include "host/failure.h"
#include "names/case_fold.h"
#include "names/placeable.h"
#include "output/command_line.h"
#include "output/directory_tree.h"
#include "output/placement.h"

namespace morvik {

void Extraction::start() {
  outputMade_ = runLine(out_, makeDirectoryLine(out_.outputDirName()));
  // An output directory made for the run holds nothing else, and has nothing to list.
  if (out_.outputDirMade) {
    index_.markFresh(DirectoryIndex::kTop);
    index_.markListed(DirectoryIndex::kTop, true);
  }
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
  const Listing onDisk = out_.files.listDirectory(path);
  // What an option-mode run that did not finish left there is this program's own, and nobody
  // else's: the next one removes it. Plain mode touches nothing but its own tmp.tmp, as the
  // DOS tool did.
  if (!out_.dosLimits) {
    for (const std::string& leftover : onDisk.leftovers) {
      try {
        out_.files.removeFile(path + '\\' + leftover);
      } catch (const Failure&) {
        // It stays, and does no harm: a repack leaves it out.
      }
    }
  }
  index_.markListed(id, onDisk.directories.has_value());
  if (!onDisk.directories) return;
  for (const std::string& name : *onDisk.directories) {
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
      // A directory that is not on disk has nothing below it to list, nor anything older than
      // the run.
      if (index_.complete(at)) {
        index_.markListed(*known, true);
        index_.markFresh(*known);
      }
    }
    at = *known;
  }
  // In option mode the entry's own directory is listed too, for what an earlier run left in
  // it; one the run made is listed already.
  if (!out_.dosLimits && !index_.listed(at)) list(at);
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

Destination Extraction::open(const EntryName& name, int64_t size) {
  making_.clear();
  replaced_.clear();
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
  const std::string target = finalPath();

  const bool keep = existing_ == Existing::Keep;
  if (out_.dosLimits || keep) {
    switch (const Standing standing = out_.files.standingOf(target)) {
      case Standing::Free: break;
      case Standing::Exists:
        if (keep) return {nullptr, Placement::Kept};
        if (!writtenEarlier()) placedEarlier(target);
        way_ = Way::ThroughOutput;
        return {&temp_.open(out_, placed_)};
      default: return {nullptr, notMade(standing)};
    }
  } else if (existing_ == Existing::Compare && !index_.fresh(placedIn_) && !writtenEarlier()) {
    ExistingFile found = out_.files.openExisting(target);
    switch (found.standing) {
      case Standing::Free: break;
      case Standing::Exists:
        // A file that an earlier entry of the run placed under another name is replaced.
        if (found.file && placedEarlier(target, found.file->id())) break;
        return compareWith(std::move(found), size);
      case Standing::Directory: return {nullptr, Placement::CouldNotBeMade};
      default: return {nullptr, notMade(found.standing)};
    }
  }
  if (size <= kUnnamedLargest) {
    UnnamedNew made = out_.files.createUnnamed(target);
    if (made.file) {
      way_ = Way::Unnamed;
      unnamed_ = made.file.get();
      gathered_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
      return {gathered_.get()};
    }
    if (made.standing != Standing::Found) return {nullptr, notMade(made.standing)};
  }
  // The bytes go beside the final name first.
  const Standing standing = temp_.openBeside(out_, spelt.path, leaf);
  if (standing != Standing::Created) return {nullptr, notMade(standing)};
  way_ = Way::Beside;
  return {&temp_.file()};
}

Destination Extraction::compareWith(ExistingFile found, int64_t size) {
  if (!found.regular) return {nullptr, Placement::KeptNotRegular};
  // Of another length, or not to be read, it differs without a byte read.
  if (!found.file || found.file->size() != std::max<int64_t>(size, 0)) {
    return {nullptr, Placement::KeptDiffering};
  }
  compared_.start(std::move(found.file));
  way_ = Way::Compared;
  return {&compared_};
}

std::string Extraction::writtenName() const {
  const std::string_view leaf = placedLeaf();
  return out_.caseBlindNames ? foldCase(leaf) : std::string(leaf);
}

bool Extraction::writtenEarlier() const {
  return written_.find(placedIn_, writtenName()) != NameTable::kNone;
}

namespace {

/// `name` with the letter case of its ASCII letters turned, or where it has none, its small
/// letters beyond ASCII made capital; itself when it has neither.
std::string caseTurned(std::string_view name) {
  std::string turned(name);
  for (char& c : turned) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return turned == name ? foldCase(name) : turned;
}

}  // namespace

bool Extraction::placedEarlier(const std::string& target, std::optional<FileId> id) {
  if (!replaced_.empty()) return true;
  if (!index_.caseBlind(placedIn_) || identities_.size() == 0) return false;
  if (!id) id = out_.files.identityOf(target);
  uint32_t earlier = id ? identities_.find(0, id->key()) : NameTable::kNone;
  // A file system that numbers a file anew for each name it is asked by (FUSE's exFAT does)
  // tells nothing by the identity: the earlier entry is the one of the name, letter case
  // aside, in the same directory.
  if (earlier == NameTable::kNone) {
    earlier = identities_.find(placedIn_ + 1, foldCase(placedLeaf()));
  }
  if (earlier == NameTable::kNone) return false;
  replaced_ = placedAs_[earlier];
  return true;
}

void Extraction::notePlaced(std::optional<FileId> id) {
  if (!index_.probed(placedIn_)) {
    const std::string turned = caseTurned(placedLeaf());
    if (turned == placedLeaf()) return;  // asked at the next name that has a letter
    std::string path = out_.outputDir;
    path += '\\';
    if (!placedDirectory().empty()) {
      path += placedDirectory();
      path += '\\';
    }
    path += turned;
    const Standing standing = out_.files.standingOf(path);
    index_.markProbed(placedIn_, standing == Standing::Exists || standing == Standing::Directory);
  }
  if (!index_.caseBlind(placedIn_)) return;
  const auto keep = [this](uint32_t parent, std::string_view key) {
    const auto [at, added] =
        identities_.insert(parent, key, static_cast<uint32_t>(placedAs_.size()));
    if (added) {
      placedAs_.push_back(placed_);
    } else {
      placedAs_[at] = placed_;
    }
  };
  if (!id) id = out_.files.identityOf(finalPath());
  if (id) keep(0, id->key());
  keep(placedIn_ + 1, foldCase(placedLeaf()));
}

Placement Extraction::notMade(Standing standing) const {
  if (standing == Standing::LinkInTheWay) return Placement::LinkInTheWay;
  if (standing == Standing::Refused) return Placement::NameRefused;
  if (standing == Standing::TooLong) return Placement::TooLong;
  // Without the output directory no entry can be written: that ends the run.
  if (standing == Standing::NoDirectory && !outputMade_) {
    throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
  }
  return Placement::CouldNotBeMade;
}

Placement Extraction::finish() {
  // The file compared with is the one left in place, if it is.
  const std::optional<FileId> compared =
      way_ == Way::Compared && index_.caseBlind(placedIn_) ? compared_.id() : std::nullopt;
  Placement placement = place();
  making_.clear();
  // A file left as it is holds the entry as one written would: a later entry replaces it.
  if (placement == Placement::Written || placement == Placement::Unchanged) {
    const bool again = !written_.insert(placedIn_, writtenName(), 0).second;
    // The earlier entry may have spelt the name otherwise, where the host folds names.
    if (again && replaced_.empty() && !placedEarlier(finalPath())) replaced_ = placed_;
    if (!replaced_.empty()) placement = Placement::Rewritten;
    notePlaced(compared);
  } else {
    replaced_.clear();
  }
  return placement;
}

std::string_view Extraction::placedLeaf() const {
  return std::string_view(placed_).substr(placed_.size() - leafSize_);
}

std::string_view Extraction::placedDirectory() const {
  const std::size_t length = placed_.size() - leafSize_;
  return std::string_view(placed_).substr(0, length == 0 ? 0 : length - 1);
}

Placement Extraction::place() {
  switch (way_) {
    case Way::Unnamed: return placeUnnamed();
    case Way::Compared:
      compared_.close();
      return compared_.same() ? Placement::Unchanged : Placement::KeptDiffering;
    case Way::ThroughOutput:
      temp_.close();
      return placeFromTemp(out_, temp_, placed_) ? Placement::Written : Placement::CouldNotBeMade;
    case Way::Beside: break;
  }
  temp_.close();
  return placeFromBeside();
}

Placement Extraction::placeFromBeside() {
  const std::string from = out_.outputDir + "\\" + temp_.name();
  const std::string to = finalPath();
  Placement placement = Placement::Written;
  const Standing moved = out_.files.moveNew(from, to, Replace::No);
  if (moved == Standing::Refused || moved == Standing::TooLong) {
    placement = notMade(moved);
  } else if (moved != Standing::Created) {
    // Something stands at the name: it is replaced, or kept as asked.
    if (existing_ == Existing::Keep) {
      placement = Placement::Kept;
    } else {
      if (!writtenEarlier()) placedEarlier(to);
      placement = replace(from, to);
    }
    if (placement != Placement::Written) out_.files.removeFile(from);
  }
  temp_.release();
  return placement;
}

std::string Extraction::finalPath() const { return out_.outputDir + "\\" + placed_; }

Placement Extraction::replace(const std::string& from, const std::string& to) {
  // A directory found at the name is never moved, not even for the moment of a swap; one put
  // there after this look is swapped back by the host at once.
  if (out_.files.standingOf(to) == Standing::Directory) return Placement::CouldNotBeMade;
  const Standing moved = out_.files.moveNew(from, to, Replace::Yes);
  switch (moved) {
    case Standing::Created: return Placement::Written;
    case Standing::Refused:
    case Standing::TooLong: return notMade(moved);
    default: return Placement::CouldNotBeMade;
  }
}

Placement Extraction::placeUnnamed() {
  gathered_->flush();  // every byte in the file before it has a name
  const std::string to = finalPath();
  Placement placement = Placement::Written;
  const Standing linked = unnamed_->link(to, LinkedAs::Final);
  if (linked == Standing::Exists && existing_ == Existing::Keep) {
    placement = Placement::Kept;
  } else if (linked == Standing::Exists) {
    if (!writtenEarlier()) placedEarlier(to);
    // Something stands at the name: the file takes it from there by way of a temp name, in
    // one step, so that the name holds the old bytes or all the new ones at every instant.
    placement = Placement::CouldNotBeMade;
    if (temp_.nameBeside(out_, placedDirectory(), placedLeaf(), *unnamed_) == Standing::Created) {
      const std::string from = out_.outputDir + "\\" + temp_.name();
      placement = replace(from, to);
      if (placement != Placement::Written) out_.files.removeFile(from);
      temp_.release();
    }
  } else if (linked == Standing::Refused || linked == Standing::TooLong) {
    placement = notMade(linked);
  } else if (linked != Standing::Created) {
    placement = Placement::CouldNotBeMade;
  }
  // Unless it has a name now, the file is gone once closed.
  unnamed_ = nullptr;
  std::exchange(gathered_, nullptr)->close();
  return placement;
}

void Extraction::explain(Failure& failure) const {
  // A step of reading the input is the input's to name.
  if (ofInput(failure.site)) return;
  std::string path = out_.shown;
  if (failure.site != Site::OutputDirectory && !making_.empty()) {
    path += out_.separator;
    for (char c : making_) path += c == '\\' ? out_.separator : c;
  }
  failure.concerns(path);
}

}  // namespace morvik
