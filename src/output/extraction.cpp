#include "output/extraction.h"

#include "archive/entry_name.h"
#include "host/command_line.h"
#include "host/failure.h"
#include "host/gathering_write_file.h"
#include "output/case_fold.h"
#include "output/directory_tree.h"
#include "output/placeable.h"
#include "output/placement.h"

namespace morvik {

bool DirectoryRegistry::add(std::string_view directoryPart) {
  if (parts_.find(directoryPart) != parts_.end()) return false;
  return parts_.emplace(directoryPart).second;
}

void Extraction::start() {
  outputMade_ = runLine(out_, makeDirectoryLine(out_.outputDir));
}

std::string Extraction::spell(std::string_view directoryPart) {
  if (directoryPart.empty() || !isPlaceable(directoryPart)) return std::string(directoryPart);
  std::string spelled, folded;
  for (std::size_t start = 0;;) {
    const std::size_t slash = directoryPart.find('\\', start);
    const std::string_view component = directoryPart.substr(start, slash - start);
    const std::string parentFolded = folded, parentSpelled = spelled;
    const std::string_view separator = start == 0 ? "" : "\\";
    folded += separator;
    folded += foldCase(component);
    if (auto known = spellings_.find(folded); known != spellings_.end()) {
      spelled = known->second;
    } else {
      // What the output tree holds already names the directory, as a re-extraction finds it;
      // each directory is listed once a run.
      if (listed_.insert(parentFolded).second) {
        std::string parent = out_.outputDir;
        if (!parentSpelled.empty()) parent += "\\" + parentSpelled;
        for (const std::string& onDisk : out_.files.listDirectories(parent)) {
          if (onDisk.find('\\') != std::string::npos) continue;  // would read as two parts
          std::string key = foldCase(onDisk), name = onDisk;
          if (!parentFolded.empty()) {
            key = parentFolded + "\\" + key;
            name = parentSpelled + "\\" + name;
          }
          spellings_.emplace(std::move(key), std::move(name));
        }
      }
      spelled = spellings_.emplace(folded, parentSpelled + std::string(separator) +
                                               std::string(component)).first->second;
    }
    if (slash == std::string_view::npos) return spelled;
    start = slash + 1;
  }
}

void Extraction::prepare(std::string_view directoryPart) {
  const std::string spelled = spell(directoryPart);
  if (!registry_.add(spelled)) return;
  createDirectoryPath(out_, out_.outputDir + "\\" + spelled);
}

WriteFile* Extraction::open(std::string_view entryName, Placement& why) {
  if (!isPlaceableEntryName(entryName)) {
    why = Placement::UnsafeName;
    return nullptr;
  }
  // The name must fit the copy line, whichever way the entry is then written.
  checkLineLength(out_, copyLine(kTempName, entryName));
  // Below the output directory, under the spelling its directory has there.
  std::string placed(entryName);
  if (std::string_view part = directoryPartOf(entryName); !part.empty()) {
    placed = spell(part);
    placed += entryName.substr(part.size());
  }
  NewFile made = out_.files.createNew(out_.outputDir + "\\" + placed, Lasting::OnceClosed);
  switch (made.standing) {
    case Standing::Created:
      direct_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
      return direct_.get();
    case Standing::Exists:
      if (keepExisting_) {
        why = Placement::Kept;
        return nullptr;
      }
      entryName_ = std::move(placed);
      return &temp_.open(out_, entryName_);
    case Standing::LinkInTheWay:
      why = Placement::LinkInTheWay;
      return nullptr;
    case Standing::NoDirectory:
      // Without the output directory no entry can be written: that ends the run.
      if (!outputMade_) throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
      break;
    case Standing::Directory:
      break;
  }
  why = Placement::CouldNotBeMade;
  return nullptr;
}

Placement Extraction::finish() {
  if (direct_) {
    std::unique_ptr<WriteFile> file = std::move(direct_);
    file->close();
    return Placement::Written;
  }
  temp_.close();
  return placeFromTemp(out_, temp_, entryName_) ? Placement::Written : Placement::CouldNotBeMade;
}

}  // namespace morvik
