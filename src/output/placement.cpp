#include "output/placement.h"

#include <string>

#include "host/failure.h"
#include "host/gathering_write_file.h"
#include "output/command_lines.h"

namespace morvik {
namespace {

constexpr uint32_t kTempNames = 100000;  // tmp.tmp, then tmp1.tmp to tmp99999.tmp: all 8.3

std::string tempName(uint32_t index) {
  return index == 0 ? "tmp.tmp" : "tmp" + std::to_string(index) + ".tmp";
}

bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void openTempFile(OutputTree& out, std::string_view entryName) {
  for (uint32_t index = out.firstFreeTemp; index < kTempNames; ++index) {
    std::string name = tempName(index);
    // Letter case is ignored: on many file systems TMP.TMP and tmp.tmp are one file.
    if (equalsFolded(name, entryName)) continue;
    std::unique_ptr<WriteFile> file = out.files.createNew(out.outputDir + "\\" + name);
    if (file) {
      out.temp = std::make_unique<GatheringWriteFile>(std::move(file));
      out.tempName = std::move(name);
      return;
    }
    if (index == out.firstFreeTemp) ++out.firstFreeTemp;
  }
  throw Failure(ErrorNumber::PathFileAccessError, Site::TempOpen);
}

void appendTempFile(OutputTree& out, std::span<const char> bytes) { out.temp->append(bytes); }

WriteFile& tempFile(OutputTree& out) { return *out.temp; }

bool placeEntry(OutputTree& out, std::string_view entryName) {
  out.temp->close();
  out.temp.reset();
  // Without the output directory current, the temp name would denote some other file: delete
  // nothing and end the run.
  if (!runLine(out, enterOutputLine(out.outputDir))) {
    throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
  }
  bool copied = runLine(out, copyLine(out.tempName, entryName));
  out.files.removeFile(out.tempName);
  out.tempName.clear();
  runLine(out, parentLine());
  return copied;
}

}  // namespace morvik
