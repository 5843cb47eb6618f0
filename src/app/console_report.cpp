/*
 * Turns the events of a run into report text, on the console or on standard error, in the wording
 * of plain mode or of option mode. An entry begins with entryFound, may collect problems, and is
 * closed by entryDone; summary adds the totals. Two flags carry state between these calls:
 * lineOwed_ holds back an entry's line in quiet mode until a note needs it, and cutShortShown_
 * keeps the cut-short note to one per entry. Both count on entryDone to clear them before the next
 * entry.
 */
#include "app/console_report.h"

#include <string>

#include "app/report_format.h"
#include "app/texts.h"

namespace morvik {
namespace {

// The notes below an entry line are indented to the names.
constexpr std::string_view kIndent = "          ";

// An empty result means that there is nothing to note, and entryDone then prints no line. The
// switch names each placement without a default, so that a compiler can warn when a new one is not
// handled.
std::string_view notWrittenNote(Placement placement) {
  switch (placement) {
    case Placement::UnsafeName: return "(not written: unsafe name)";
    case Placement::CouldNotBeMade: return "(not written: the file could not be made)";
    case Placement::LinkInTheWay: return "(not written: a link is in the way)";
    case Placement::TooLong: return "(not written: the name is too long for this system)";
    case Placement::NameRefused: return "(not written: the file system refuses this name)";
    case Placement::Kept: return "(not written: exists)";
    case Placement::Listed:
    case Placement::Unchanged:      // the summary counts them
    case Placement::KeptDiffering:  // told on standard error
    case Placement::KeptNotRegular:
    case Placement::Written:
    case Placement::Rewritten: break;
  }
  return {};
}

// The reason counts only for Repacked::Kept; the other outcomes return before it is looked at.
// Same gives an empty note, so its entry line stands alone, while a kept entry without a reason
// still gets "(kept)".
std::string_view repackNote(Repacked what, KeptBecause why) {
  switch (what) {
    case Repacked::Same: return {};
    case Repacked::Replaced: return "(replaced)";
    case Repacked::Added: return "(added)";
    case Repacked::Removed: return "(removed)";
    case Repacked::Kept: break;
  }
  switch (why) {
    case KeptBecause::NoFile: return "(kept: no file in the tree)";
    case KeptBecause::NotRegular: return "(kept: not a regular file in the tree)";
    case KeptBecause::LeftOut: return "(kept: left out by a pattern)";
    case KeptBecause::NotPlaced: return "(kept: extraction does not place the name)";
    case KeptBecause::LaterSameName: return "(kept: a later entry has the same name)";
    case KeptBecause::LaterSameFile:
      return "(kept: a later entry's name reaches the same file in the tree)";
    case KeptBecause::None: break;
  }
  return "(kept)";
}

/// Option mode's line for what went wrong, on standard error.
void complain(Console& console, const Trouble& trouble) {
  // This goes straight to the device, past Console::put, so the column count of the report line is
  // not touched.
  console.device().complain(troubleLine(trouble.path, trouble.cause));
}

}  // namespace

void ConsoleReport::banner() {
  if (dos_ && !quiet_) printBanner(console_);
}

// Option mode prints the trouble for every kind. Plain mode has wordings of its own for some kinds
// and falls back to the trouble for the rest.
void ConsoleReport::refused(RefusalKind kind, std::string_view name, const Trouble& trouble) {
  if (!dos_) return complain(console_, trouble);
  switch (kind) {
    case RefusalKind::DriveOrPath: return reportDriveOrPath(console_, name);
    case RefusalKind::NotFound:
    case RefusalKind::PermissionDenied:
    case RefusalKind::IsDirectory:
    case RefusalKind::NotRegular:
    // Five causes share the one not-found text, so plain mode does not tell them apart and drops
    // the details in trouble.
    case RefusalKind::CannotOpen: return reportNotFound(console_, name);
    case RefusalKind::NotDarkBasic: return reportRejected(console_, name);
    case RefusalKind::OutputTaken:  // option mode's alone
    case RefusalKind::NotWellFormed:
    case RefusalKind::TooLarge:
    case RefusalKind::TreeMismatch: return complain(console_, trouble);
  }
}

void ConsoleReport::failed(const Failure& failure, const Trouble& trouble) {
  if (!dos_) return complain(console_, trouble);
  reportFailure(console_, failure, true);
}

void ConsoleReport::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  // What the new file holds is what was asked: quiet, nothing is shown.
  if (quiet_ || lines_ != Lines::Entries) return;
  entryLine(entry);
  // A removed entry with a path gets a longer note built from that path; without one it falls
  // through to the plain "(removed)".
  if (what == Repacked::Removed && !entry.path.empty()) {
    console_.put(kIndent);
    return console_.line("(removed; " + staysInTreeNote(visibleName(entry.path)) + ")");
  }
  if (const std::string_view note = repackNote(what, why); !note.empty()) {
    console_.put(kIndent);
    console_.line(note);
  }
}

void ConsoleReport::notAdded(const Trouble& trouble) { complain(console_, trouble); }

void ConsoleReport::gameInTree(const Trouble& trouble) {
  std::string cause = "not added: ";
  cause += trouble.cause;
  complain(console_, {trouble.path, cause});
}

void ConsoleReport::notPruned(const Trouble& trouble) {
  std::string cause = "not pruned: ";
  cause += trouble.cause;
  complain(console_, {trouble.path, cause});
}

void ConsoleReport::entryLine(const ReportedEntry& entry) {
  console_.put(countField(entry.size));
  console_.put(" ");
  console_.line(visibleName(entry.name));
}

// Prints the held-back line at most once per entry, because the flag is cleared first. Outside
// quiet mode nothing is owed and the call does nothing, so callers need not check the mode before
// they write a note.
void ConsoleReport::owedEntryLine(const ReportedEntry& entry) {
  if (!lineOwed_) return;
  lineOwed_ = false;
  entryLine(entry);
}

void ConsoleReport::entryFound(const ReportedEntry& entry) {
  if (lines_ == Lines::Names) return console_.line(visibleName(entry.name));
  if (lines_ == Lines::None) return;
  // Whether the entry deserves a line is not known yet: a later note prints it through
  // owedEntryLine, and entryDone drops it when there was none.
  if (quiet_) {
    lineOwed_ = true;
    return;
  }
  entryLine(entry);
}

// Both problem and entryDone can report the same missing bytes; the flag lets the first call print
// and makes the second return.
void ConsoleReport::cutShortLine(const ReportedEntry& entry, int64_t missing) {
  if (cutShortShown_) return;
  cutShortShown_ = true;
  owedEntryLine(entry);
  console_.put(kIndent);
  // Appended in turn: GCC 12 misreads "(" + text + ")" as an overlapping copy (-Wrestrict).
  std::string note = "(";
  note += problemText(Problem::CutShort, missing);
  note += ')';
  console_.line(note);
}

void ConsoleReport::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  if (lines_ != Lines::Entries) {
    // Without entry lines there is nothing to put a note under, so the message names the entry
    // itself and goes to standard error.
    if (missing > 0) {
      console_.device().complain(troubleLine(entry.name, problemText(Problem::CutShort, missing)));
    }
    return;
  }
  // This must come before the flag is cleared, or a cut already told through problem would be
  // printed twice.
  if (missing > 0) cutShortLine(entry, missing);
  cutShortShown_ = false;
  std::string note(notWrittenNote(placement));
  // Plain mode's report stays as the DOS tool's, which did not know, but for a file that the
  // file system took for an earlier entry's under another name: that entry is lost otherwise.
  const bool otherName = !entry.replaced.empty() && entry.replaced != entry.path;
  // For example, an entry with path a.txt that replaced A.TXT gets "(replaces an earlier entry of
  // the same name: A.TXT)" in both modes. With equal names, only option mode notes it.
  // notWrittenNote is empty for Rewritten, so no other note is lost here.
  if (placement == Placement::Rewritten && (otherName || !dos_) && !quiet_) {
    note = "(replaces an earlier entry of the same name";
    if (otherName) {
      note += ": ";
      note += entry.replaced;
    }
    note += ')';
  }
  // Keeping an existing file is what was asked: quiet mode does not show it.
  if (!note.empty() && !(quiet_ && (placement == Placement::Kept))) {
    // In quiet mode an unsafe name thus shows its entry line and then the note, while an existing
    // file that was kept shows neither.
    owedEntryLine(entry);
    // The indent fills 10 columns, so on a console that breaks at 80 a note wider than 70
    // characters moves to the next line.
    console_.put(kIndent);
    console_.line(note);
  }
  // An entry without a note leaves its line unprinted; were the debt kept, it would pass to
  // whatever comes next.
  lineOwed_ = false;
}

void ConsoleReport::keptBack(const ReportedEntry&, Placement, const Trouble& trouble) {
  complain(console_, trouble);
}

void ConsoleReport::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  // Data cut short has its one line right below the entry in every mode, before the rest.
  if (problem == Problem::CutShort) return cutShortLine(entry, amount);
  owedEntryLine(entry);
  console_.put(kIndent);
  console_.line("(problem: " + problemText(problem, amount) + ")");
}

void ConsoleReport::unreadable(int64_t offset) {
  if (lines_ != Lines::Entries) {
    return console_.device().complain("morvik: " + unreadableText(offset));
  }
  console_.put(kIndent);
  console_.line("(problem: " + unreadableText(offset) + ")");
}

void ConsoleReport::noMatch(std::string_view option, std::string_view pattern) {
  console_.device().complain(noMatchLine(option, pattern));
}

void ConsoleReport::summary(const Summary& summary) {
  // The hint stands before the quiet check, so it is told in every mode.
  if (!summary.charsetHint.empty()) {
    console_.device().complain(charsetHintLine(summary.charsetHint, summary.hintOutputDir));
  }
  if (quiet_ || lines_ != Lines::Entries) return;
  console_.line(kRuleLine);
  std::string address = " ";
  address += hexAddress(static_cast<uint32_t>(summary.dataStart));
  address += "h - data starting address";
  console_.line(address);
  console_.put(countField(summary.totalBytes));
  console_.line(" bytes");
  console_.put(countField(summary.entryCount));
  console_.line(" files");
  if (summary.unchanged > 0) {
    console_.put(countField(summary.unchanged));
    console_.line(" unchanged");
  }
  // Unlike the unchanged count, a zero is printed here; only a negative value leaves the line out.
  if (summary.removed >= 0) {
    console_.put(countField(summary.removed));
    console_.line(" removed");
  }
  if (summary.keptNoFile > 0) {
    console_.line(std::to_string(summary.keptNoFile) +
                  (summary.keptNoFile == 1 ? " entry" : " entries") +
                  " kept with no file in the tree (--prune drops them)");
  }
  // A negative count prints neither sentence, 0 prints the all-clear with the number of entries,
  // and 1 gives "1 problem found."
  if (summary.problems == 0) {
    console_.line("No problems found in " + std::to_string(summary.entryCount) +
                  (summary.entryCount == 1 ? " entry." : " entries."));
  } else if (summary.problems > 0) {
    console_.line(std::to_string(summary.problems) +
                  (summary.problems == 1 ? " problem found." : " problems found."));
  }
  if (!summary.outputDir.empty())
    console_.line("Output directory: " + visibleName(summary.outputDir));
  if (!summary.output.empty()) console_.line("Written: " + visibleName(summary.output));
  if (summary.dryRun) console_.line("Nothing written (dry run).");
}

}  // namespace morvik
