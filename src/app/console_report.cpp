#include "app/console_report.h"

#include <string>

#include "app/texts.h"
#include "app/report_format.h"

namespace morvik {
namespace {

// The notes below an entry line are indented to the names.
constexpr std::string_view kIndent = "          ";

std::string_view notWrittenNote(Placement placement) {
  switch (placement) {
    case Placement::UnsafeName: return "(not written: unsafe name)";
    case Placement::CouldNotBeMade: return "(not written: the file could not be made)";
    case Placement::LinkInTheWay: return "(not written: a link is in the way)";
    case Placement::Kept: return "(not written: exists)";
    case Placement::Listed:
    case Placement::Written: break;
  }
  return {};
}

std::string_view problemNote(Problem problem) {
  switch (problem) {
    case Problem::CutShort: break;
    case Problem::NotPlaceable: return "(problem: the name would not be placed)";
    case Problem::SameName: return "(problem: an earlier entry has the same name)";
    case Problem::FileAndDirectory: return "(problem: the name is a file and a directory)";
  }
  return {};
}

std::string cutShortNote(int64_t missing) {
  return "(cut short: " + std::to_string(missing) + " bytes missing)";
}

}  // namespace

void ConsoleReport::banner() {
  if (!quiet_) printBanner(console_);
}

void ConsoleReport::refused(RefusalKind kind, std::string_view name) {
  switch (kind) {
    case RefusalKind::DriveOrPath: return reportDriveOrPath(console_, name);
    case RefusalKind::NotFound: return reportNotFound(console_, name);
    case RefusalKind::NotDarkBasic: return reportRejected(console_, name);
  }
}

void ConsoleReport::failed(const Failure& failure) {
  reportFailure(console_, failure, waitForKey_);
}

void ConsoleReport::entryLine(const ReportedEntry& entry) {
  console_.put(countField(entry.size));
  console_.put(" ");
  console_.line(visibleName(entry.name));
}

void ConsoleReport::owedEntryLine(const ReportedEntry& entry) {
  if (!lineOwed_) return;
  lineOwed_ = false;
  entryLine(entry);
}

void ConsoleReport::entryFound(const ReportedEntry& entry) {
  if (quiet_) {
    lineOwed_ = true;
    return;
  }
  entryLine(entry);
}

void ConsoleReport::cutShortLine(const ReportedEntry& entry, int64_t missing) {
  if (cutShortShown_) return;
  cutShortShown_ = true;
  owedEntryLine(entry);
  console_.put(kIndent);
  console_.line(cutShortNote(missing));
}

void ConsoleReport::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  if (missing > 0) cutShortLine(entry, missing);
  cutShortShown_ = false;
  std::string_view note = notWrittenNote(placement);
  // Keeping an existing file is what was asked: quiet mode does not show it.
  if (!note.empty() && !(quiet_ && placement == Placement::Kept)) {
    owedEntryLine(entry);
    console_.put(kIndent);
    console_.line(note);
  }
  lineOwed_ = false;
}

void ConsoleReport::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  // Data cut short has its one line right below the entry in every mode, before the rest.
  if (problem == Problem::CutShort) return cutShortLine(entry, amount);
  owedEntryLine(entry);
  console_.put(kIndent);
  console_.line(problemNote(problem));
}

void ConsoleReport::summary(const Summary& summary) {
  if (quiet_) return;
  console_.line(kRuleLine);
  std::string address = " ";
  address += hexAddress(static_cast<uint32_t>(summary.dataStart));
  address += "h - data starting address";
  console_.line(address);
  console_.put(countField(summary.totalBytes));
  console_.line(" bytes");
  console_.put(countField(summary.entryCount));
  console_.line(" files");
}

}  // namespace morvik
