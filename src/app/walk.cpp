#include "app/walk.h"

#include <new>

#include "archive/record_reader.h"
#include "names/entry_name.h"

namespace morvik {
namespace {

/// One entry taken: prepared, reported, its data placed or read, and reported done.
void walkEntry(const EntryRecord& record, const EntryName& name, const WalkSettings& settings,
               RecordReader& records, Report& report) {
  EntrySink* sink = settings.sink;
  if (sink != nullptr) sink->prepare(name);

  const ReportedEntry entry{name.stored(), name.text(), record.dataLength, record.dataOffset};
  report.entryFound(entry);

  const Destination destination =
      sink != nullptr ? sink->open(name, record.dataLength) : Destination{};
  if (settings.readData) {
    if (std::optional<int64_t> badAt = records.readData()) {
      report.problem(entry, Problem::ReadError, *badAt);
    }
  } else {
    // An entry read from a file that changed meanwhile is not placed, nor anything after it.
    records.passData(destination.file);
  }
  const Placement placement = destination.file != nullptr ? sink->finish() : destination.placement;
  ReportedEntry done = entry;
  if (sink != nullptr && (isDone(placement) || isKeptBack(placement))) {
    done.path = sink->placedPath();
    done.replaced = sink->replacedPath();
  }
  report.entryDone(done, placement, record.missing);
}

void walkRecords(InputFile& input, int32_t dataStart, const WalkSettings& settings,
                 Report& report) {
  int64_t entryCount = 0;   // every record started, shown as it is however large
  uint32_t totalBytes = 0;  // the sum of the data lengths, wrapping as a 32-bit count
  if (settings.sink != nullptr) settings.sink->start();

  RecordReader records(input, settings.unreadable);
  for (int64_t index = 0; std::optional<EntryRecord> record = records.next(); ++index) {
    const EntryName name(record->name(), settings.codec);
    if (settings.selection != nullptr && !settings.selection->selects(name.text())) {
      records.passData(nullptr);
      continue;
    }
    ++entryCount;
    totalBytes += static_cast<uint32_t>(record->dataLength);
    try {
      walkEntry(*record, name, settings, records, report);
    } catch (Failure& failure) {
      failure.within(index, name.text());
      throw;
    } catch (const std::bad_alloc&) {
      // Memory that ran out is the run's failure too, and names its entry as any other does.
      throw Failure(ErrorNumber::OutOfMemory, Site::Start).within(index, name.text());
    }
  }

  if (std::optional<int64_t> offset = records.unreadableAt()) report.unreadable(*offset);
  report.summary({dataStart, static_cast<int32_t>(totalBytes), entryCount});
}

}  // namespace

void walkEntries(InputFile& input, int32_t dataStart, const WalkSettings& settings,
                 Report& report) {
  try {
    walkRecords(input, dataStart, settings, report);
  } catch (Failure& failure) {
    // What the sink was making when the failure came, if it concerns that.
    if (settings.sink != nullptr) settings.sink->explain(failure);
    throw;
  }
}

}  // namespace morvik
