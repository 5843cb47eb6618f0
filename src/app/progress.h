#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/report.h"
#include "archive/input_file.h"
#include "host/console_device.h"
#include "repack/repack.h"

namespace morvik {

/// How far a run has come, on a status line of standard error: the bytes of the input gone
/// through of all there are, and the entries, once the run has taken more than a second,
/// redrawn at most four times a second and erased before the summary or a failure; within a
/// long entry, as the input's reads tell of it, the entry's bytes gone through too. Every
/// event passes on to `report` unchanged. For option mode's extraction, test and repack on a
/// terminal; a repack's entries are counted as they are written, and within one whose data
/// comes from a file of the tree, the file's bytes gone through are shown.
class Progress final : public ForwardingReport, public ReadWatcher, public RepackWatcher {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  Progress(Report& report, ConsoleDevice& device, int64_t total,
           Clock clock = &std::chrono::steady_clock::now);
  /// A run that ends through a failure leaves no status line either.
  ~Progress() override { erase(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void entryFound(const ReportedEntry& entry) override;
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void reached(int64_t offset) override;
  void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) override;
  void writing(std::string_view name, int64_t size) override;
  void copied(int64_t done) override;
  void passed(int64_t offset) override;
  void unreadable(int64_t offset) override;
  /// Its line on standard error takes the status line's place, which is drawn again after.
  void keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) override;
  void summary(const Summary& summary) override;
  void failed(const Failure& failure, const Trouble& trouble) override;

 private:
  void erase();
  /// Draws the line when it is time to.
  void draw();

  ConsoleDevice& device_;
  int64_t total_;
  Clock clock_;
  std::chrono::steady_clock::time_point drawAt_;  // when a line may be drawn next
  int64_t done_ = 0;
  int64_t entries_ = 0;
  // The entry whose data is being gone through: its name, where its data starts in the input,
  // its length, and its bytes gone through.
  std::string entryName_;
  int64_t entryAt_ = 0;
  int64_t entrySize_ = 0;
  int64_t entryDone_ = 0;
  bool shown_ = false;
};

/// A number of bytes as the status line gives it: "512 B", "12.3 KiB", "1.0 GiB".
std::string byteCount(int64_t bytes);

}  // namespace morvik
