#pragma once

#include <cstdint>
#include <string_view>

#include "app/report.h"
#include "host/console.h"

namespace morvik {

// The report as JSON Lines (--json): one JSON object per line, each line ending in "\n",
// written as soon as the object is complete, and nothing else on standard output. Objects
// come in archive order; every object has a "type", and its keys are always spelled as here.
//
//   {"type":"entry","name":"media\\title.bmp","stored_hex":"6d65...","size":70,"offset":535,
//    "written":false,"reason":"exists","missing":12}
//       One per entry, once its data has been moved or stepped over. "name" is the name as
//       text, "stored_hex" the stored bytes exactly (two lower-case hex digits a byte), "size"
//       the stored data length (it may be negative), "offset" where the data starts in the
//       file. Only when extracting: "written", and when that is false a "reason": "unsafe
//       name", "could not be made", "link in the way" or "exists" (kept, as --skip-existing
//       asks). "missing" only when the data runs past the end of the file, by that many
//       bytes. Entries left out by --include or --exclude are not reported.
//   {"type":"problem","name":…,"stored_hex":…,"problem":"cut short","missing":12}
//       Test mode, one per problem found: "cut short" (with "missing"), "not placeable",
//       "same name" (an earlier entry has it), "file and directory" (the name is both).
//   {"type":"summary","data_start":512,"total_bytes":199,"files":5,"exit_status":0}
//       Last: the offset of the appended data, the sum of the sizes (a wrapping 32-bit count),
//       the number of entries and the exit status the run ends with.
//   {"type":"refusal","reason":"file not found","name":"GAME.EXE"}
//       The input was refused; "reason" is "drive letter or path", "file not found" or "not
//       created by DarkBasic".
//   {"type":"failure","error":61,"message":"Disk full","address":"0402:001C"}
//       The run ended through the failure report: its error number, message and address.
//
// A name that is not valid UTF-8 is written with U+FFFD for each bad sequence, so that every
// line is valid JSON; "stored_hex" still holds its exact bytes. With --quiet only what went
// wrong is written: the entries not written (but for those kept as asked) or cut short, the
// problems, a refusal, the failure, and the summary.

/// The report as JSON Lines through `out`. `extracting` adds the "written" fields; `quiet`
/// keeps only what went wrong.
class JsonReport final : public Report {
 public:
  JsonReport(ConsoleDevice& out, bool extracting, bool quiet)
      : out_(out), extracting_(extracting), quiet_(quiet) {}

  /// JSON Lines have no banner.
  void banner() override {}
  /// Writes nothing: the entry's object waits for `entryDone`.
  void entryFound(const ReportedEntry&) override {}
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void summary(const Summary& summary) override;

  void refused(RefusalKind kind, std::string_view name) override;
  void failed(const Failure& failure) override;
  /// The failure report: its error number, message and address ("0402:001C").
  void failed(int number, std::string_view message, std::string_view address);

 private:
  ConsoleDevice& out_;
  bool extracting_;
  bool quiet_;
};

}  // namespace morvik
