#include "app/walk.h"

#include "archive/record_reader.h"
#include "names/entry_name.h"

namespace morvik {

WalkTotals walkEntries(InputFile& input, int32_t dataStart, const WalkSettings& settings,
                       Report& report) {
  WalkTotals totals;
  EntrySink* sink = settings.sink;
  if (sink != nullptr) sink->start();

  RecordReader records(input);
  while (std::optional<EntryRecord> record = records.next()) {
    const EntryName name(record->name(), settings.codec);
    if (settings.selection != nullptr && !settings.selection->selects(name.text())) {
      records.passData(nullptr);
      continue;
    }
    ++totals.entryCount;
    if (sink != nullptr) sink->prepare(name);

    totals.totalBytes = static_cast<int32_t>(static_cast<uint32_t>(totals.totalBytes) +
                                             static_cast<uint32_t>(record->dataLength));
    const ReportedEntry entry{name.stored(), name.text(), record->dataLength, record->dataOffset};
    report.entryFound(entry);

    const Destination destination = sink != nullptr ? sink->open(name) : Destination{};
    // An entry read from a file that changed meanwhile is not placed, nor anything after it.
    records.passData(destination.file);
    const Placement placement = destination.file != nullptr ? sink->finish()
                                                            : destination.placement;
    if (placement != Placement::Listed && placement != Placement::Written &&
        placement != Placement::Kept) {
      ++totals.notWritten;
    }
    if (record->missing > 0) ++totals.cutShort;
    report.entryDone(entry, placement, record->missing);
  }

  report.summary({dataStart, totals.totalBytes, totals.entryCount});
  return totals;
}

}  // namespace morvik
