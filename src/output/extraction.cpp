#include "output/extraction.h"

#include "host/command_line.h"
#include "host/failure.h"
#include "host/gathering_write_file.h"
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

void Extraction::prepare(std::string_view directoryPart) {
  if (!registry_.add(directoryPart)) return;
  std::string path = out_.outputDir;
  path += '\\';
  path += directoryPart;
  createDirectoryPath(out_, path);
}

WriteFile* Extraction::open(std::string_view entryName, Placement& why) {
  if (!isPlaceableEntryName(entryName)) {
    why = Placement::UnsafeName;
    return nullptr;
  }
  // The name must fit the copy line, whichever way the entry is then written.
  checkLineLength(copyLine("tmp.tmp", entryName));
  std::string target = out_.outputDir;
  target += '\\';
  target += entryName;
  NewFile made = out_.files.createNew(target, Lasting::OnceClosed);
  switch (made.standing) {
    case Standing::Created:
      direct_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
      return direct_.get();
    case Standing::Exists:
      if (keepExisting_) {
        why = Placement::Kept;
        return nullptr;
      }
      entryName_ = entryName;
      return &temp_.open(out_, entryName);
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
