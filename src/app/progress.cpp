/*
 * Passes a run's events on to the wrapped report while keeping a status line of bytes and entries
 * on the console. An entry being read is followed through entryFound, reached and entryDone, one
 * being written through writing, copied and repacked. These update shared counters, and draw()
 * decides by the clock whether to show them. Events that end the line's use or report trouble
 * erase it before they are forwarded.
 */
#include "app/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace morvik {
namespace {

constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

}  // namespace

std::string byteCount(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Stops at the last unit, so 1536 bytes give "1.5 KiB" but 2048 TiB stay "2048.0 TiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

// drawAt_ is set by calling clock_, so clock_ must stay declared before it in the class.
Progress::Progress(Report& report, ConsoleDevice& device, int64_t total, Clock clock)
    : ForwardingReport(report),
      device_(device),
      total_(total),
      clock_(std::move(clock)),
      drawAt_(clock_() + kFirstAfter) {}

void Progress::entryFound(const ReportedEntry& entry) {
  next().entryFound(entry);
  entryName_ = entry.name;
  entryAt_ = entry.dataOffset;
  entrySize_ = std::max<int64_t>(entry.size, 0);
  entryDone_ = 0;
}

void Progress::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  next().entryDone(entry, placement, missing);
  done_ = std::min(total_, entry.dataOffset + std::max<int64_t>(entry.size, 0));
  ++entries_;
  // A size of zero makes draw() leave out the entry's part until another entry sets it.
  entrySize_ = 0;
  draw();
}

void Progress::reached(int64_t offset) {
  done_ = std::min(total_, offset);
  // Offsets count from the input's start: with data at 1000, reaching 1500 gives 500.
  entryDone_ = done_ - entryAt_;
  draw();
}

void Progress::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  next().repacked(entry, what, why);
  ++entries_;
  entrySize_ = 0;
  draw();
}

void Progress::writing(std::string_view name, int64_t size) {
  entryName_ = name;
  entrySize_ = size;
  entryDone_ = 0;
}

void Progress::copied(int64_t done) {
  entryDone_ = done;
  draw();
}

// Never moves the count back, and leaves the drawing to a later event.
void Progress::passed(int64_t offset) { done_ = std::min(total_, std::max(done_, offset)); }

void Progress::draw() {
  const auto now = clock_();
  if (now < drawAt_) return;
  drawAt_ = now + kRedrawEvery;
  std::string line = "morvik: " + byteCount(done_) + " of " + byteCount(total_) + ", " +
                     std::to_string(entries_) + (entries_ == 1 ? " entry" : " entries");
  // Within an entry's data, how far into it.
  if (entryDone_ > 0 && entryDone_ < entrySize_) {
    line += "; " + entryName_ + ": " + byteCount(entryDone_) + " of " + byteCount(entrySize_);
  }
  device_.showStatus(line);
  shown_ = true;
}

void Progress::erase() {
  // Clearing the flag here makes a repeated call, such as the destructor's after summary(), do
  // nothing.
  if (std::exchange(shown_, false)) device_.showStatus({});
}

void Progress::unreadable(int64_t offset) {
  erase();
  next().unreadable(offset);
}

void Progress::keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) {
  erase();
  next().keptBack(entry, placement, trouble);
}

void Progress::summary(const Summary& summary) {
  erase();
  next().summary(summary);
}

void Progress::failed(const Failure& failure, const Trouble& trouble) {
  erase();
  next().failed(failure, trouble);
}

}  // namespace morvik
