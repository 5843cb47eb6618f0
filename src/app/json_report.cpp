#include "app/json_report.h"

#include <string>

#include <nlohmann/json.hpp>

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
  }
  return nullptr;
}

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
    case KeptBecause::None: break;
  }
  return nullptr;
}

Object named(const char* type, const ReportedEntry& entry, std::string name) {
  Object object;
  object["type"] = type;
  object["name"] = std::move(name);
  object["stored_hex"] = hexBytes(entry.stored);
  return object;
}

/// Writes `object` as one line, whole and at once, so that a reader on a pipe has each line
/// as soon as it is made and never a part of one. Bytes that are not UTF-8 become U+FFFD
/// rather than an exception, so that a raw stored name cannot end the report.
void writeLine(ConsoleDevice& out, Object object, const std::string& input) {
  if (!input.empty()) object["input"] = input;
  std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  out.writeWhole(line);
}

}  // namespace

std::string JsonReport::text(std::string_view hostText) const {
  return hostText_ != nullptr ? hostText_->decodeName(hostText).text : std::string(hostText);
}

std::string JsonReport::pathText(std::string_view path) const {
  return text(hostPath(path, separator_));
}

void JsonReport::entryDone(const ReportedEntry& entry, Placement placement, int64_t missing) {
  const char* reason = extracting_ ? reasonFor(placement) : nullptr;
  // Keeping an existing file is what was asked, and one left as it is holds the entry: quiet
  // mode leaves them out.
  const bool wentWrong =
      (reason && placement != Placement::Kept && placement != Placement::Unchanged) ||
      missing > 0;
  if (quiet_ && !wentWrong) return;

  Object object = named("entry", entry, text(entry.name));
  object["size"] = entry.size;
  object["offset"] = entry.dataOffset;
  if (extracting_) {
    object["written"] = reason == nullptr;
    if (reason) object["reason"] = reason;
    if (!entry.path.empty()) object["path"] = pathText(entry.path);
    if (placement == Placement::Rewritten) object["replaces_earlier"] = true;
  }
  if (missing > 0) object["missing"] = missing;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::repacked(const ReportedEntry& entry, Repacked what, KeptBecause why) {
  if (quiet_) return;
  Object object = named("entry", entry, text(entry.name));
  object["size"] = entry.size;
  // A removed entry has no place in the new file.
  if (what != Repacked::Removed) object["offset"] = entry.dataOffset;
  object["change"] = textOf(what);
  if (const char* reason = textOf(why); what == Repacked::Kept && reason) object["reason"] = reason;
  // Spelt as the user names it already.
  if (!entry.path.empty()) object["path"] = text(entry.path);
  writeLine(out_, std::move(object), input_);
}

void JsonReport::notAdded(const Trouble& trouble) {
  Object object;
  object["type"] = "problem";
  object["problem"] = "not added";
  object["path"] = text(trouble.path);
  object["cause"] = text(trouble.cause);
  writeLine(out_, std::move(object), input_);
}

void JsonReport::notPruned(const Trouble& trouble) {
  Object object;
  object["type"] = "problem";
  object["problem"] = "not pruned";
  object["name"] = text(trouble.path);
  object["cause"] = trouble.cause;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::gameInTree(const Trouble& trouble) {
  Object object;
  object["type"] = "warning";
  object["warning"] = "not added";
  object["path"] = trouble.path;
  object["cause"] = trouble.cause;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::keptBack(const ReportedEntry& entry, Placement placement,
                          const Trouble& trouble) {
  out_.complain("morvik: " + visibleName(trouble.path) + ": " + std::string(trouble.cause));
  Object object = named("problem", entry, text(entry.name));
  object["problem"] = "kept";
  object["reason"] = reasonFor(placement);
  object["path"] = pathText(entry.path);
  writeLine(out_, std::move(object), input_);
}

void JsonReport::problem(const ReportedEntry& entry, Problem problem, int64_t amount) {
  Object object = named("problem", entry, text(entry.name));
  object["problem"] = textOf(problem);
  if (problem == Problem::CutShort) object["missing"] = amount;
  if (problem == Problem::ReadError) object["offset"] = amount;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::unreadable(int64_t offset) {
  Object object;
  object["type"] = "problem";
  object["problem"] = "unreadable record";
  object["offset"] = offset;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::noMatch(std::string_view option, std::string_view pattern) {
  out_.complain(noMatchLine(option, pattern));
  Object object;
  object["type"] = "warning";
  object["warning"] = "no match";
  object["option"] = option;
  object["pattern"] = text(pattern);
  writeLine(out_, std::move(object), input_);
}

void JsonReport::summary(const Summary& summary) {
  if (!summary.charsetHint.empty()) {
    out_.complain(charsetHintLine(summary.charsetHint, summary.hintOutputDir));
  }
  Object object;
  object["type"] = "summary";
  object["data_start"] = summary.dataStart;
  object["total_bytes"] = summary.totalBytes;
  object["files"] = summary.entryCount;
  object["exit_status"] = summary.exitStatus;
  if (summary.problems >= 0) object["problems"] = summary.problems;
  if (summary.removed >= 0) object["removed"] = summary.removed;
  if (summary.unchanged > 0) object["unchanged"] = summary.unchanged;
  if (!summary.outputDir.empty()) object["output_dir"] = text(summary.outputDir);
  if (!summary.charset.empty()) object["charset"] = summary.charset;
  if (!summary.charsetHint.empty()) object["charset_hint"] = summary.charsetHint;
  writeLine(out_, std::move(object), input_);
}

void JsonReport::refused(RefusalKind kind, std::string_view name, const Trouble& trouble) {
  Object object;
  object["type"] = "refusal";
  object["reason"] = textOf(kind);
  object["name"] = text(name);
  if (!trouble.path.empty()) {
    object["path"] = text(trouble.path);
    object["cause"] = text(trouble.cause);
  }
  writeLine(out_, std::move(object), input_);
}

void JsonReport::failed(const Failure& failure, const Trouble& trouble) {
  Object object;
  object["type"] = "failure";
  object["error"] = static_cast<int>(failure.number);
  object["message"] = messageFor(failure.number);
  object["address"] = failureAddress(failure);
  if (!trouble.path.empty()) {
    object["path"] = text(trouble.path);
    object["cause"] = text(trouble.cause);
  }
  if (trouble.entryIndex >= 0) {
    object["name"] = text(trouble.entry);
    object["index"] = trouble.entryIndex;
  }
  writeLine(out_, std::move(object), input_);
}

}  // namespace morvik
