#include "app/walk.h"

#include "archive/record_reader.h"
#include "names/entry_name.h"

namespace morvik {

void walkEntries(InputFile& input, int32_t dataStart, const WalkSettings& settings,
                 Report& report) {
  int64_t entryCount = 0;  // every record started, shown as it is however large
  uint32_t totalBytes = 0;  // the sum of the data lengths, wrapping as a 32-bit count
  EntrySink* sink = settings.sink;
  if (sink != nullptr) sink->start();

  RecordReader records(input, settings.unreadable);
  WalkProgress progress;
  WalkProgress& at = settings.progress != nullptr ? *settings.progress : progress;
  for (int64_t index = 0; std::optional<EntryRecord> record = records.next(); ++index) {
    const EntryName name(record->name(), settings.codec);
    if (settings.selection != nullptr && !settings.selection->selects(name.text())) {
      records.passData(nullptr);
      continue;
    }
    at.recordIndex = index;
    at.name = name.text();
    ++entryCount;
    if (sink != nullptr) sink->prepare(name);

    totalBytes += static_cast<uint32_t>(record->dataLength);
    const ReportedEntry entry{name.stored(), name.text(), record->dataLength, record->dataOffset};
    report.entryFound(entry);

    const Destination destination = sink != nullptr ? sink->open(name, record->dataLength)
                                                  : Destination{};
    if (settings.readData) {
      if (std::optional<int64_t> badAt = records.readData()) {
        report.problem(entry, Problem::ReadError, *badAt);
      }
    } else {
      // An entry read from a file that changed meanwhile is not placed, nor anything after it.
      records.passData(destination.file);
    }
    const Placement placement = destination.file != nullptr ? sink->finish()
                                                            : destination.placement;
    ReportedEntry done = entry;
    if (sink != nullptr && (isDone(placement) || isKeptBack(placement))) {
      done.path = sink->placedPath();
      done.replaced = sink->replacedPath();
    }
    report.entryDone(done, placement, record->missing);
    at.recordIndex = -1;
  }

  if (std::optional<int64_t> offset = records.unreadableAt()) report.unreadable(*offset);
  report.summary({dataStart, static_cast<int32_t>(totalBytes), entryCount});
}

}  // namespace morvik
