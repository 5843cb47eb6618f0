#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/report.h"
#include "host/console_device.h"
#include "names/name_codec.h"

namespace morvik {

// The report as JSON Lines (--json): one JSON object per line, each with a "type" ("entry",
// "problem", "warning", "summary", "refusal", "failure" or "end"), written whole as soon as it is
// complete, and nothing else on standard output. Each warning, problem, refusal and failure
// also gives its one line on standard error, as the console report in option mode does. The
// objects and their keys are the program's interface to scripts, and README.md ("JSON Lines")
// is where they are described; a change here is a change there.

/// The report as JSON Lines through `out`. An extraction's objects have the "written" fields;
/// a quiet report keeps only what went wrong.
class JsonReport final : public Report {
 public:
  /// Whether the run writes files, whose objects then tell what was written.
  enum class Run { ReadsOnly, Writes };

  /// With an `input`, every object names it (one of several inputs). Paths are written with
  /// the host's `separator` between parts. Names and paths are the host's text: where the host
  /// keeps them as bytes of its code page, `hostText` reads them as such.
  JsonReport(ConsoleDevice& out, Run run, Quiet quiet, std::string input = {}, char separator = '/',
             const NameCodec* hostText = nullptr)
      : out_(out),
        extracting_(run == Run::Writes),
        quiet_(quiet == Quiet::Yes),
        hostText_(hostText),
        input_(std::move(input)),
        separator_(separator) {}

  /// JSON Lines have no banner.
  void banner() override {}
  /// Writes nothing: the entry's object waits for `entryDone`.
  void entryFound(const ReportedEntry&) override {}
  void entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) override;
  void keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) override;
  void problem(const ReportedEntry& entry, Problem problem, int64_t amount) override;
  void unreadable(int64_t offset) override;
  void noMatch(std::string_view option, std::string_view pattern) override;
  void summary(const Summary& summary) override;

  void refused(RefusalKind kind, std::string_view name, const Trouble& trouble) override;
  void failed(const Failure& failure, const Trouble& trouble) override;
  void repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) override;
  void notAdded(const Trouble& trouble) override;
  void gameInTree(const Trouble& trouble) override;
  void notPruned(const Trouble& trouble) override;

 private:
  class Line;

  ConsoleDevice& out_;
  bool extracting_;
  bool quiet_;
  const NameCodec* hostText_;
  std::string input_;
  char separator_;
};

/// The object that ends a JSON run whose last object is not its summary (several inputs, or
/// none that got to one): `{"type":"end","exit_status":2}`, the status the process ends with.
void writeJsonEnd(ConsoleDevice& out, int exitStatus);

}  // namespace morvik
