#include "app/json_report.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/report_format.h"
#include "app/texts.h"

namespace morvik {
namespace {

// Keys stay in the order they are set, so "type" leads every line.
using Object = nlohmann::ordered_json;

/// The reason an entry was not written; nullptr when it was, or in list and test mode.
const char* reasonFor(Placement placement) {
  switch (placement) {
    case Placement::Listed:
    case Placement::Written:
    case Placement::Rewritten: return nullptr;
    case Placement::Kept: return "exists";
    case Placement::Unchanged: return "unchanged";
    case Placement::KeptDiffering: return "differs";
    case Placement::KeptNotRegular: return "not a regular file";
    case Placement::UnsafeName: return "unsafe name";
    case Placement::CouldNotBeMade: return "could not be made";
    case Placement::LinkInTheWay: return "link in the way";
    case Placement::TooLong: return "name too long";
    case Placement::NameRefused: return "name refused";
  }
  return nullptr;
}

// These words are values in the output, so changing one changes what readers of the report have to
// match. The return after the switch serves only a value outside the enumerators.
const char* textOf(Problem problem) {
  switch (problem) {
    case Problem::CutShort: return "cut short";
    case Problem::NotPlaceable: return "not placeable";
    case Problem::SameName: return "same name";
    case Problem::FileAndDirectory: return "file and directory";
    case Problem::TooLong: return "name too long";
    case Problem::NegativeLength: return "negative data length";
    case Problem::ReadError: return "read error";
  }
  return "";
}

const char* textOf(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::DriveOrPath: return "drive letter or path";
    case RefusalKind::NotFound: return "not found";
    case RefusalKind::PermissionDenied: return "permission denied";
    case RefusalKind::IsDirectory: return "is a directory";
    case RefusalKind::NotRegular: return "not a regular file";
    case RefusalKind::CannotOpen: return "cannot be opened";
    case RefusalKind::NotDarkBasic: return "not created by DarkBasic";
    case RefusalKind::OutputTaken: return "output directory taken";
    case RefusalKind::NotWellFormed: return "not well-formed";
    case RefusalKind::TooLarge: return "too large";
    case RefusalKind::TreeMismatch: return "tree does not match";
  }
  return "";
}

const char* textOf(Repacked what) {
  switch (what) {
    case Repacked::Same: return "same";
    case Repacked::Replaced: return "replaced";
    case Repacked::Added: return "added";
    case Repacked::Kept: return "kept";
    case Repacked::Removed: return "removed";
  }
  return "";
}

const char* textOf(KeptBecause why) {
  switch (why) {
    case KeptBecause::NoFile: return "no file in the tree";
    case KeptBecause::NotRegular: return "not a regular file";
    case KeptBecause::LeftOut: return "left out by a pattern";
    case KeptBecause::NotPlaced: return "name not placed";
    case KeptBecause::LaterSameName: return "later entry of the same name";
    case KeptBecause::LaterSameFile: return "later entry of the same file";
    case KeptBecause::None: break;
  }
  return nullptr;
}

/// Sets `key` to a name, a path or a cause of the host's, as UTF-8 text: every such value of
/// every object goes in through here. Where the host keeps them as bytes of its code page,
/// `hostText` reads them so; else they are UTF-8 already, or bytes that writeLine replaces.
void putText(Object& object, const char* key, std::string_view text, const NameCodec* hostText) {
  object[key] = hostText != nullptr ? hostText->decodeName(text).text : std::string(text);
}

/// Writes `object` as one line, whole and at once, so that a reader on a pipe has each line
/// as soon as it is made and never a part of one. Bytes that are not UTF-8 become U+FFFD
/// rather than an exception, so that a raw stored name cannot end the report.
void writeLine(ConsoleDevice& out, const Object& object) {
  std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  out.writeWhole(line);
}

}  // namespace

/// An object of the report: it names its input when there are several, and its names and
/// paths go in through putText.
class JsonReport::Line {
 public:
  Line(const JsonReport& report, const char* type) : report_(report) { object_["type"] = type; }

  /// A name or a cause of the host's.
  Line& text(const char* key, std::string_view text) {
    putText(object_, key, text, report_.hostText_);
    return *this;
  }
  /// A path of the program's own ("\" between parts), written with the host's separator.
  Line& path(const char* key, std::string_view path) {
    return text(key, hostPath(path, report_.separator_));
  }
  /// The entry's name and its stored bytes.
  Line& entry(const ReportedEntry& entry) {
    text("name", entry.name);
    object_["stored_hex"] = hexBytes(entry.stored);
    return *this;
  }
  /// What went wrong in the host's words, where it is known.
  Line& trouble(const Trouble& trouble) {
    if (!trouble.path.empty()) text("path", trouble.path).text("cause", trouble.cause);
    return *this;
  }
  Object::reference operator[](const char* key) { return object_[key]; }

  void write() {
    if (!report_.input_.empty()) text("input", report_.input_);
    writeLine(report_.out_, object_);
  }

 private:
  const JsonReport& report_;
  Object object_;
};

void JsonReport::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  const char* reason = extracting_ ? reasonFor(placement) : nullptr;
  // Keeping an existing file is what was asked, and one left as it is holds the entry: quiet
  // mode leaves them out.
  const bool wentWrong =
      (reason && placement != Placement::Kept && placement != Placement::Unchanged) || missing > 0;
  if (quiet_ && !wentWrong) return;

  Line line(*this, "entry");
  line.entry(entry);
  line["size"] = entry.size;
  line["offset"] = entry.dataOffset;
  if (extracting_) {
    line["written"] = reason == nullptr;
    if (reason) line["reason"] = reason;
    if (!entry.path.empty()) line.path("path", entry.path);
    if (placement == Placement::Rewritten) {
      line["replaces_earlier"] = true;
      if (!entry.replaced.empty()) line.path("replaces", entry.replaced);
    }
  }
  if (missing > 0) line["missing"] = missing;
  line.write();
}

void JsonReport::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  if (quiet_) return;
  Line line(*this, "entry");
  line.entry(entry);
  line["size"] = entry.size;
  // A removed entry has no place in the new file.
  if (what != Repacked::Removed) line["offset"] = entry.dataOffset;
  line["change"] = textOf(what);
  if (const char* reason = textOf(why); what == Repacked::Kept && reason) line["reason"] = reason;
  // Spelt as the user names it already. An entry taken out has no data from the tree: its
  // path is the file that stays there.
  if (what == Repacked::Removed && !entry.path.empty()) {
    line.text("note", staysInTreeNote(entry.path));
  } else if (!entry.path.empty()) {
    line.text("path", entry.path);
  }
  line.write();
}

void JsonReport::notAdded(const Trouble& trouble) {
  out_.complain(troubleLine(trouble.path, trouble.cause));
  Line line(*this, "problem");
  line["problem"] = "not added";
  line.text("path", trouble.path).text("cause", trouble.cause);
  line.write();
}

void JsonReport::notPruned(const Trouble& trouble) {
  out_.complain(troubleLine(trouble.path, "not pruned: " + std::string(trouble.cause)));
  Line line(*this, "problem");
  line["problem"] = "not pruned";
  line.text("name", trouble.path).text("cause", trouble.cause);
  line.write();
}

void JsonReport::gameInTree(const Trouble& trouble) {
  out_.complain(troubleLine(trouble.path, "not added: " + std::string(trouble.cause)));
  Line line(*this, "warning");
  line["warning"] = "not added";
  line.text("path", trouble.path).text("cause", trouble.cause);
  line.write();
}

void JsonReport::keptBack(const ReportedEntry& entry, Placement placement, const Trouble& trouble) {
  out_.complain(troubleLine(trouble.path, trouble.cause));
  Line line(*this, "problem");
  line.entry(entry);
  line["problem"] = "kept";
  line["reason"] = reasonFor(placement);
  line.path("path", entry.path);
  line.write();
}

void JsonReport::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  out_.complain(troubleLine(entry.name, problemText(problem, amount)));
  Line line(*this, "problem");
  line.entry(entry);
  line["problem"] = textOf(problem);
  if (problem == Problem::CutShort) line["missing"] = amount;
  if (problem == Problem::ReadError) line["offset"] = amount;
  line.write();
}

void JsonReport::unreadable(int64_t offset) {
  out_.complain("morvik: " + unreadableText(offset));
  Line line(*this, "problem");
  line["problem"] = "unreadable record";
  line["offset"] = offset;
  line.write();
}

void JsonReport::noMatch(std::string_view option, std::string_view pattern) {
  out_.complain(noMatchLine(option, pattern));
  Line line(*this, "warning");
  line["warning"] = "no match";
  line["option"] = option;
  line.text("pattern", pattern);
  line.write();
}

void JsonReport::summary(const Summary& summary) {
  if (!summary.charsetHint.empty()) {
    out_.complain(charsetHintLine(summary.charsetHint, summary.hintOutputDir));
  }
  Line line(*this, "summary");
  line["data_start"] = summary.dataStart;
  line["total_bytes"] = summary.totalBytes;
  line["files"] = summary.entryCount;
  line["exit_status"] = summary.exitStatus;
  if (summary.problems >= 0) line["problems"] = summary.problems;
  if (summary.removed >= 0) line["removed"] = summary.removed;
  if (summary.unchanged > 0) line["unchanged"] = summary.unchanged;
  if (!summary.outputDir.empty()) line.text("output_dir", summary.outputDir);
  if (!summary.output.empty()) line.text("output", summary.output);
  if (summary.dryRun) line["dry_run"] = true;
  if (!summary.charset.empty()) line["charset"] = summary.charset;
  if (!summary.charsetHint.empty()) line["charset_hint"] = summary.charsetHint;
  line.write();
}

void JsonReport::refused(RefusalKind kind, std::string_view name, const Trouble& trouble) {
  if (!trouble.path.empty()) out_.complain(troubleLine(trouble.path, trouble.cause));
  Line line(*this, "refusal");
  line["reason"] = textOf(kind);
  line.text("name", name).trouble(trouble);
  line.write();
}

void JsonReport::failed(const Failure& failure, const Trouble& trouble) {
  if (!trouble.path.empty()) out_.complain(troubleLine(trouble.path, trouble.cause));
  Line line(*this, "failure");
  line["error"] = static_cast<int>(failure.number);
  line["message"] = messageFor(failure.number);
  line["address"] = failureAddress(failure);
  line.trouble(trouble);
  if (trouble.entryIndex >= 0) {
    line.text("name", trouble.entry);
    line["index"] = trouble.entryIndex;
  }
  line.write();
}

void writeJsonEnd(ConsoleDevice& out, int exitStatus) {
  Object object;
  object["type"] = "end";
  object["exit_status"] = exitStatus;
  writeLine(out, object);
}

}  // namespace morvik
