#include "output/temp_file.h"

#include "host/failure.h"
#include "host/gathering_write_file.h"
#include "output/case_fold.h"

namespace morvik {
namespace {

constexpr uint32_t kTempNames = 100000;  // tmp.tmp, then tmp1.tmp to tmp99999.tmp: all 8.3

std::string tempName(uint32_t index) {
  return index == 0 ? std::string(kTempName) : "tmp" + std::to_string(index) + ".tmp";
}

}  // namespace

uint32_t TempFile::untried(uint32_t index) {
  uint32_t found = index;
  while (found < next_.size() && next_[found] != found) found = next_[found];
  // Every index passed on the way now leads straight to the one found.
  while (index < next_.size() && next_[index] != index) index = std::exchange(next_[index], found);
  return found;
}

void TempFile::markTaken(uint32_t index) {
  while (next_.size() <= index + 1) next_.push_back(static_cast<uint32_t>(next_.size()));
  next_[index] = index + 1;
}

WriteFile& TempFile::open(OutputTree& out, std::string_view entryName) {
  for (uint32_t index = untried(0); index < kTempNames; index = untried(index)) {
    std::string name = tempName(index);
    // Letter case is ignored: on many file systems TMP.TMP and tmp.tmp are one file. The
    // entry's own name is taken for this entry only.
    if (foldCase(name) == foldCase(entryName)) {
      index = untried(index + 1);
      if (index >= kTempNames) break;
      name = tempName(index);
    }
    NewFile made = out.files.createNew(out.outputDir + "\\" + name, Lasting::Never);
    if (made.file) {
      file_ = std::make_unique<GatheringWriteFile>(std::move(made.file));
      name_ = std::move(name);
      return *file_;
    }
    if (made.standing == Standing::NoDirectory || made.standing == Standing::LinkInTheWay) {
      throw Failure(ErrorNumber::PathNotFound, Site::TempOpen);
    }
    markTaken(index);
  }
  throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen);
}

void TempFile::close() {
  std::unique_ptr<WriteFile> file = std::move(file_);
  file->close();
}

}  // namespace morvik
