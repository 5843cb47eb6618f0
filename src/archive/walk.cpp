#include "archive/walk.h"

#include <algorithm>
#include <string>

#include "archive/entry_name.h"
#include "archive/layout.h"
#include "archive/transfer.h"
#include "host/failure.h"

namespace morvik {

WalkTotals walkEntries(InputFile& input, int32_t dataStart, const WalkSettings& settings,
                       Report& report) {
  WalkTotals totals;
  EntrySink* sink = settings.sink;
  if (sink != nullptr) sink->start();

  while (hasMoreEntries(input)) {
    // Names are counted in 16 bits: only the low half of the length field counts, signed.
    const int32_t nameLength = input.readInt32();
    const auto nameCount = static_cast<int16_t>(static_cast<uint16_t>(nameLength & 0xFFFF));
    const std::string storedName = input.readText(nameCount);
    if (storedName.empty()) throw Failure(ErrorNumber::IllegalFunctionCall, Site::NameText);
    const std::string_view entryName = entryNameOf(storedName);
    // Decoded first, then split: in some code pages a character's second byte is "\".
    std::string decoded;
    std::string_view name = entryName;
    if (settings.codec != nullptr) name = decoded = settings.codec->decode(entryName);
    if (settings.selection != nullptr && !settings.selection->selects(name)) {
      input.skip(input.readInt32());
      continue;
    }
    ++totals.entryCount;
    if (sink != nullptr) sink->prepare(directoryPartOf(name));

    const int32_t dataLength = input.readInt32();
    totals.totalBytes = static_cast<int32_t>(static_cast<uint32_t>(totals.totalBytes) +
                                             static_cast<uint32_t>(dataLength));
    const ReportedEntry entry{entryName, name, dataLength, input.currentOffset()};
    const int64_t missing = std::max<int64_t>(
        0, entry.dataOffset + std::max(dataLength, 0) - input.fileLength());
    report.entryFound(entry);

    Placement placement = Placement::Listed;
    WriteFile* destination = sink != nullptr ? sink->open(name, placement) : nullptr;
    copyEntryData(input, dataLength, destination);
    // An entry read from a file that changed meanwhile is not placed, nor anything after it.
    input.checkUnchanged();
    if (destination != nullptr) placement = sink->finish();

    if (placement != Placement::Listed && placement != Placement::Written &&
        placement != Placement::Kept) {
      ++totals.notWritten;
    }
    if (missing > 0) ++totals.cutShort;
    report.entryDone(entry, placement, missing);
  }

  input.checkUnchanged();
  report.summary({dataStart, totals.totalBytes, totals.entryCount, totals.exitStatus()});
  return totals;
}

}  // namespace morvik
