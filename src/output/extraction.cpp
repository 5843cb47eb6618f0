#include "output/extraction.h"

#include "archive/entry_name.h"
#include "host/command_line.h"
#include "host/failure.h"
#include "names/case_fold.h"
#include "names/parts.h"
#include "output/directory_tree.h"
#include "names/placeable.h"
#include "output/placement.h"

namespace morvik {

void Extraction::start() {
  outputMade_ = runLine(out_, makeDirectoryLine(out_.outputDir));
}

std::string Extraction::pathOf(DirectoryIndex::Id id) const {
  // Gathered from the deepest part up, then turned around part by part.
  std::vector<std::string_view> parts;
  for (; id != DirectoryIndex::kTop; id = index_.parentOf(id)) parts.push_back(index_.nameOf(id));
  std::string path;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!path.empty()) path += '\\';
    path += *part;
  }
  return path;
}

void Extraction::list(DirectoryIndex::Id id) {
  // What the output tree holds already names the directory, as a re-extraction finds it.
  std::string path = out_.outputDir;
  if (id != DirectoryIndex::kTop) path += "\\" + pathOf(id);
  auto onDisk = out_.files.listDirectories(path);
  index_.markListed(id, onDisk.has_value());
  if (!onDisk) return;
  for (const std::string& name : *onDisk) {
    if (name.find('\\') == std::string::npos) index_.add(id, name);  // else it reads as two parts
  }
}

DirectoryIndex::Id Extraction::spell(std::string_view directoryPart) {
  DirectoryIndex::Id at = DirectoryIndex::kTop;
  if (directoryPart.empty()) return at;
  for (const Part& part : partsOf(directoryPart)) {
    const std::string_view component = part.text;
    const std::string folded = foldCase(component);
    std::optional<DirectoryIndex::Id> known = index_.find(at, folded);
    if (!known && !index_.listed(at)) {
      list(at);
      known = index_.find(at, folded);
    }
    if (!known) {
      known = index_.add(at, component);
      // A directory that is not on disk has nothing below it to list.
      if (index_.complete(at)) index_.markListed(*known, true);
    }
    at = *known;
  }
  return at;
}

void Extraction::prepare(std::string_view directoryPart) {
  // A part that may not be placed makes nothing, and needs no spelling.
  if (!isPlaceable(directoryPart)) return;
  const DirectoryIndex::Id id = spell(directoryPart);
  lastPart_ = directoryPart;
  lastSpelled_ = pathOf(id);
  if (index_.prepared(id)) return;
  index_.markPrepared(id);
  createDirectoryPath(out_, out_.outputDir + "\\" + lastSpelled_);
}

Destination Extraction::open(std::string_view entryName) {
  if (!isPlaceableEntryName(entryName)) return {nullptr, Placement::UnsafeName};
  // The name must fit the copy line, whichever way the entry is then written.
  checkLineLength(out_, copyLine(kTempName, entryName));
  // Below the output directory, under the spelling its directory has there.
  const std::string_view part = directoryPartOf(entryName);
  if (part != lastPart_) {
    lastPart_ = part;
    lastSpelled_ = part.empty() ? std::string() : pathOf(spell(part));
  }
  placed_ = part.empty() ? std::string(entryName)
                         : lastSpelled_ + std::string(entryName.substr(part.size()));

  switch (out_.files.standingOf(out_.outputDir + "\\" + placed_)) {
    case Standing::Free:
      // Nothing stands there: the bytes go beside it first.
      if (WriteFile* file = temp_.openBeside(out_, placed_)) {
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
