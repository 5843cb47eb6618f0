#include "output/temp_file.h"

#include "host/failure.h"
#include "names/case_fold.h"
#include "names/temp_name.h"
#include "output/gathering_write_file.h"

namespace morvik {

// Follows the links to an index that points to itself or lies past the vector's end, then shortens
// the path. With next = {1, 2, 2}, index 0 yields 2 and next[0] becomes 2.
uint32_t TempFile::untried(const std::string& directory, uint32_t index) {
  auto memo = next_.find(directory);
  if (memo == next_.end()) return index;
  std::vector<uint32_t>& next = memo->second;
  uint32_t found = index;
  while (found < next.size() && next[found] != found) found = next[found];
  // Every index passed on the way now leads straight to the one found.
  while (index < next.size() && next[index] != index) index = std::exchange(next[index], found);
  return found;
}

void TempFile::markTaken(const std::string& directory, uint32_t index) {
  // Grows the vector to include index + 1, which must exist as the link's target: index 0 in a new
  // directory leaves {1, 1}.
  std::vector<uint32_t>& next = next_[directory];
  while (next.size() <= index + 1) next.push_back(static_cast<uint32_t>(next.size()));
  next[index] = index + 1;
}

template <class Make>
Standing TempFile::take(OutputTree& out, const std::string& directory, std::string_view ownName,
                        Make make) {
  const std::string own = foldCase(ownName);
  for (uint32_t index = untried(directory, 0); index < kTempNames;
       index = untried(directory, index)) {
    std::string name = tempName(index);
    // Letter case is ignored: on many file systems TMP.TMP and tmp.tmp are one file. The
    // entry's own name is taken for this entry only.
    if (foldCase(name) == own) {
      // An entry named TMP.TMP moves from index 0 to tmp1.tmp here, without index 0 being marked
      // taken.
      index = untried(directory, index + 1);
      if (index >= kTempNames) break;
      name = tempName(index);
    }
    const Standing made = make(out.outputDir + "\\" + directory + name);
    if (made == Standing::Created) {
      name_ = directory + name;
      return made;
    }
    // These concern the directory, so a further name would fare no better, and this one is not
    // marked.
    if (made == Standing::NoDirectory || made == Standing::LinkInTheWay) return made;
    markTaken(directory, index);
  }
  throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen);
}

Standing TempFile::create(OutputTree& out, const std::string& directory, std::string_view ownName) {
  return take(out, directory, ownName, [&](const std::string& path) {
    NewFile made = out.files.createNew(path);
    if (made.file) file_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
    return made.standing;
  });
}

WriteFile& TempFile::open(OutputTree& out, std::string_view entryName) {
  if (create(out, "", entryName) != Standing::Created) {
    throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
  }
  return *file_;
}

namespace {

// How many names are tried beside a final name before the run gives up: each is taken by
// someone else only by chance, or by someone who plants them.
constexpr int kBesideTries = 100;
// The leaf of a temp name where the file system refuses the entry's own.
constexpr std::string_view kAsciiLeaf = "entry";

}  // namespace

template <class Make>
Standing TempFile::takeBeside(std::string_view directory, std::string_view leaf, Make make) {
  std::string prefix(directory);
  if (!prefix.empty()) prefix += '\\';
  // A file system that refuses the leaf's characters (FAT through FUSE, beyond ASCII), or
  // takes no name as long as the leaf's with the tag, takes a short temp name of ASCII alone;
  // the final name's own refusal is told when the file takes it.
  bool refused = false;
  for (int tries = 0; tries < kBesideTries; ++tries) {
    std::string name = prefix + tempNameBeside(refused ? kAsciiLeaf : leaf);
    const Standing made = make(name);
    if (made == Standing::Created) {
      name_ = std::move(name);
      return made;
    }
    if ((made == Standing::Refused || made == Standing::TooLong) && !refused) {
      refused = true;
      continue;
    }
    if (made == Standing::NoDirectory || made == Standing::LinkInTheWay ||
        made == Standing::Refused || made == Standing::TooLong) {
      return made;
    }
  }
  throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen);
}

Standing TempFile::openBeside(OutputTree& out, std::string_view directory, std::string_view leaf) {
  return takeBeside(directory, leaf, [&](const std::string& name) {
    NewFile made = out.files.createNew(out.outputDir + "\\" + name);
    if (made.file) file_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
    return made.standing;
  });
}

Standing TempFile::nameBeside(OutputTree& out, std::string_view directory, std::string_view leaf,
                              UnnamedFile& file) {
  return takeBeside(directory, leaf, [&](const std::string& name) {
    return file.link(out.outputDir + "\\" + name, LinkedAs::Temp);
  });
}

void TempFile::close() {
  // Emptying file_ first means that no closed file stays behind even if close throws; name_ is
  // kept for the move or removal.
  std::unique_ptr<WriteFile> file = std::move(file_);
  file->close();
}

}  // namespace morvik
