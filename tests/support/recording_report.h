#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/report.h"

namespace morvik::fakes {

/// Writes down every event that reaches it, one text each, in order, and keeps the last
/// summary: the stand-in that the tests of the reports that wrap another share.
///
///   "banner", "found NAME", "done NAME" (" missing N" when cut short), "  PROBLEM" (" AMOUNT"
///   when not 0), "unreadable OFFSET", "summary COUNT, problems N", "refused NAME",
///   "kept back PATH",
///   "failed", "repacked NAME", "not added PATH", "game in tree PATH", "not pruned NAME"
class RecordingReport final : public Report {
 public:
  void banner() override { events.push_back("banner"); }
  void entryFound(const ReportedEntry& entry) override {
    events.push_back("found " + std::string(entry.name));
  }
  void entryDone(const ReportedEntry& entry, Placement, int64_t missing) override {
    events.push_back("done " + std::string(entry.name) +
                     (missing > 0 ? " missing " + std::to_string(missing) : ""));
  }
  void keptBack(const ReportedEntry&, Placement, const Trouble& trouble) override {
    events.push_back("kept back " + std::string(trouble.path));
  }
  void problem(const ReportedEntry&, Problem problem, int64_t amount) override {
    static const char* const kWhat[] = {"cut short",          "not placeable", "same name",
                                        "file and directory", "too long",      "negative length",
                                        "read error"};
    std::string event = "  ";  // appended, which GCC 12 does not misread (-Wrestrict)
    event += kWhat[static_cast<int>(problem)];
    if (amount != 0) event.append(" ").append(std::to_string(amount));
    events.push_back(std::move(event));
  }
  void unreadable(int64_t offset) override {
    events.push_back("unreadable " + std::to_string(offset));
  }
  void noMatch(std::string_view option, std::string_view pattern) override {
    std::string event = "no match ";  // appended, which GCC 12 does not misread (-Wrestrict)
    events.push_back(event.append(option).append(" ").append(pattern));
  }
  void summary(const Summary& summary) override {
    last = summary;
    events.push_back("summary " + std::to_string(summary.entryCount) + ", problems " +
                     std::to_string(summary.problems));
  }
  void refused(RefusalKind, std::string_view name, const Trouble&) override {
    events.push_back("refused " + std::string(name));
  }
  void failed(const Failure&, const Trouble&) override { events.push_back("failed"); }
  void repacked(const ReportedEntry& entry, Repacked, KeptBecause) override {
    events.push_back("repacked " + std::string(entry.name));
  }
  void notAdded(const Trouble& trouble) override {
    events.push_back("not added " + std::string(trouble.path));
  }
  void gameInTree(const Trouble& trouble) override {
    events.push_back("game in tree " + std::string(trouble.path));
  }
  void notPruned(const Trouble& trouble) override {
    events.push_back("not pruned " + std::string(trouble.path));
  }

  /// How many events begin with `kind`.
  long count(std::string_view kind) const {
    return std::count_if(events.begin(), events.end(),
                         [kind](const std::string& event) { return event.starts_with(kind); });
  }

  std::vector<std::string> events;
  Summary last;  // the last summary, as it reached the report
};

}  // namespace morvik::fakes
