#include "archive/walk.h"

#include "archive/entry_name.h"
#include "archive/layout.h"
#include "archive/report_format.h"
#include "host/failure.h"
#include "output/directory_tree.h"

namespace morvik {

std::size_t DirectoryRegistry::findDirectory(std::string_view directoryPart) const {
  auto found = positions_.find(directoryPart);
  return found == positions_.end() ? 0 : found->second;
}

void DirectoryRegistry::add(std::string directoryPart) {
  std::size_t position = positions_.size() + 1;
  positions_.emplace(std::move(directoryPart), position);
}

namespace {

// The line under an entry that extract mode did not write, aligned with the names.
std::string_view notWrittenLine(Transfer transfer) {
  switch (transfer) {
    case Transfer::UnsafeName: return "          (not written: unsafe name)";
    case Transfer::CopyFailed: return "          (not written: the file could not be made)";
    default: return {};
  }
}

}  // namespace

WalkTotals walkEntries(InputFile& input, int32_t dataStart, OutputTree& out,
                       ChunkBuffers& buffers, Console& console) {
  WalkTotals totals;
  DirectoryRegistry registry;
  makeDirectory(out, out.outputDir);

  while (hasMoreEntries(input)) {
    ++totals.entryCount;
    // Names are counted in 16 bits: only the low half of the length field counts, signed.
    const int32_t nameLength = input.readInt32();
    const auto nameCount = static_cast<int16_t>(static_cast<uint16_t>(nameLength & 0xFFFF));
    const std::string storedName = input.readText(nameCount);
    if (storedName.empty()) throw Failure(ErrorNumber::IllegalFunctionCall, Site::NameText);
    const std::string_view entryName = entryNameOf(storedName);

    const std::string_view directoryPart = directoryPartOf(entryName);
    if (registry.findDirectory(directoryPart) == 0) {
      registry.add(std::string(directoryPart));
      createDirectoryPath(out, out.outputDir + "\\" + std::string(directoryPart));
    }

    const int32_t dataLength = input.readInt32();
    totals.totalBytes = static_cast<int32_t>(static_cast<uint32_t>(totals.totalBytes) +
                                             static_cast<uint32_t>(dataLength));
    console.put(countField(dataLength));
    console.put(" ");
    console.line(entryName);

    const Transfer transfer = copyEntryData(input, buffers, out, entryName, dataLength);
    if (std::string_view note = notWrittenLine(transfer); !note.empty()) {
      console.line(note);
      ++totals.notWritten;
    }
  }

  console.line(kRuleLine);
  std::string address = " ";
  address += hexAddress(static_cast<uint32_t>(dataStart));
  address += "h - data starting address";
  console.line(address);
  console.put(countField(totals.totalBytes));
  console.line(" bytes");
  console.put(countField(totals.entryCount));
  console.line(" files");
  return totals;
}

}  // namespace morvik
