/*
 * Turns each event of a repack into one call on the report, with the coded reasons spelt out as
 * text a user can read. The free functions build the wording, and the methods pick the report
 * event that carries it. Composed texts live in local strings or temporaries and are handed on as
 * views, so they last only until the report call returns. Nothing is kept from one event to the
 * next: the report, the input's name and the charset are set once, at construction.
 */
#include "app/repack_words.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "archive/layout.h"

namespace morvik {
namespace {

/// A name too long to be shown whole, by its first and last bytes, cut where UTF-8 characters
/// begin, and its length: "mod/dddd...dddd/x.txt (33741 bytes)". The end tells apart the
/// files of one deep directory.
std::string shortened(std::string_view name) {
  constexpr std::size_t kEachEnd = 40;
  // Names of up to 83 bytes come back whole: both ends and the "..." would take as much room. It
  // also keeps the two cuts below inside the name and apart.
  if (name.size() <= 2 * kEachEnd + 3) return std::string(name);
  // A UTF-8 continuation byte has the top bits 10, so any other byte begins a character.
  const auto starts = [name](std::size_t at) {
    return (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
  };
  // The head cut moves back and the tail cut forward, so a character split by either is dropped
  // whole. With a three-byte character at bytes 39 to 41, byte 40 is a continuation byte and the
  // head ends up 39 bytes long.
  std::size_t head = kEachEnd;
  while (head > 0 && !starts(head)) --head;
  std::size_t tail = name.size() - kEachEnd;
  while (tail < name.size() && !starts(tail)) ++tail;
  std::string shown(name.substr(0, head));
  shown += "...";
  shown += name.substr(tail);
  shown += " (";
  shown += std::to_string(name.size());
  shown += " bytes)";
  return shown;
}

// `charset` matters for NotInCharset alone. The switch has no default, and a value outside the
// enumeration gives an empty cause.
std::string causeOf(NotAdded why, std::string_view charset) {
  switch (why) {
    case NotAdded::Unspelt:
      return "the name cannot be spelt in the system's code page (--charset takes names in "
             "full)";
    case NotAdded::NotRegular: return "not a regular file";
    case NotAdded::Unfinished: return "a temp file of an extraction that did not finish";
    case NotAdded::Input: return "it is the input";
    case NotAdded::Output: return "it is the output";
    case NotAdded::NotPlaced: return "extraction would not place a file of this name";
    case NotAdded::NotInCharset: {
      std::string cause = "the name cannot be written in ";
      cause += charset;
      return cause;
    }
    case NotAdded::TooLong: return "the name is too long to be stored";
    case NotAdded::SameName: return "another entry has this name but for letter case";
    case NotAdded::FileAndDirectory:
      return "another entry's name makes it both a file and a directory";
  }
  return {};
}

std::string causeOf(Unwritten why) {
  std::string cause = "extraction never writes its file: ";
  switch (why) {
    case Unwritten::UnsafeName: return cause + "the name is unsafe";
    case Unwritten::TooLong: return cause + "the name is too long for this system";
    case Unwritten::FileAndDirectory:
      return cause + "another entry's name makes it both a file and a directory";
    case Unwritten::Refused: return cause + "the system makes no file of this name";
    // None has no cause to tell, so the prefix built above is dropped and the result is empty.
    case Unwritten::None: break;
  }
  return {};
}

// Only a count of exactly 1 takes `one`: "1 entry", but "0 entries".
std::string counted(int64_t count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

/// Why the tree does not look like the input's extraction, as `match` tells.
std::string mismatchCause(const TreeMatch& match) {
  std::string cause = "no file in the tree for ";
  switch (treeVerdict(match)) {
    case TreeVerdict::Extracted: break;
    case TreeVerdict::NoneFound:
      cause += match.withData == 1 ? "its one entry with data"
                                   : "any of the " + std::to_string(match.withData) + " entries";
      cause += ": is it the extracted tree? (--force writes it anyway)";
      break;
    case TreeVerdict::OtherCodePage:
      // With 3 of 5 such entries lacking a file and 4 new files, this reads "3 of 5 entries whose
      // names go beyond ASCII, and 4 files of such names". The noun follows the total, not the
      // number lacking a file.
      cause += std::to_string(match.beyondAsciiNoFile);
      cause += " of ";
      cause += counted(match.beyondAscii, "entry", "entries");
      cause += " whose names go beyond ASCII, and ";
      cause += counted(match.newBeyondAscii, "file", "files");
      cause +=
          " of such names that no entry names: was it extracted with another --charset? "
          "(--force writes it anyway)";
      break;
  }
  return cause;
}

}  // namespace

void RepackWords::refused(const RepackRefused& refused) {
  // `cause` may view a temporary string made in the call's arguments; that string lives until
  // `refuse` returns, which covers the report's call.
  const auto refuse = [&](RefusalKind kind, std::string_view cause) {
    report_.refused(kind, input_, {refused.path, cause});
  };
  switch (refused.why) {
    case RepackRefusal::NotDarkBasic: return refuse(RefusalKind::NotDarkBasic, kNotDarkBasic);
    case RepackRefusal::NotWellFormed:
      return refuse(RefusalKind::NotWellFormed,
                    "its entry records do not end where its footer begins "
                    "('morvik --test' tells why)");
    case RepackRefusal::TreeMismatch:
      return refuse(RefusalKind::TreeMismatch, mismatchCause(refused.match));
    case RepackRefusal::FileTooLarge:
      // Shares its kind with GameTooLarge below, so only the cause tells the two apart. There
      // `size` is the whole new file's, here the one file's.
      return refuse(RefusalKind::TooLarge,
                    "the file is too large for an entry: " + std::to_string(refused.size) +
                        " bytes, of at most " + std::to_string(kLargestLength));
    case RepackRefusal::GameTooLarge:
      return refuse(RefusalKind::TooLarge, "the new file would be " + std::to_string(refused.size) +
                                               " bytes, more than the format's " +
                                               std::to_string(kLargestLength));
  }
}

void RepackWords::notPruned(std::string_view name, Unwritten why) {
  // Only a name refused for its length is cut; for the other reasons it is shown in full so the
  // user can find the entry.
  const std::string shown = why == Unwritten::TooLong ? shortened(name) : std::string(name);
  report_.notPruned({shown, causeOf(why)});
}

void RepackWords::leftOut(std::string_view path, NotAdded why) {
  const std::string shown = why == NotAdded::TooLong ? shortened(path) : std::string(path);
  const std::string cause = causeOf(why, charset_);
  // These three are expected in a tree and go out as gameInTree, where nothing went wrong; the
  // other reasons are reported as notAdded. A new NotAdded value lands in notAdded unless it is
  // listed here.
  if (why == NotAdded::Input || why == NotAdded::Output || why == NotAdded::Unfinished) {
    report_.gameInTree({shown, cause});
  } else {
    report_.notAdded({shown, cause});
  }
}

void RepackWords::repacked(const RepackedEntry& entry, Repacked what, KeptBecause why) {
  // The fields are filled by position, in the order ReportedEntry declares them. `stored`, `name`
  // and `path` share a type, so swapping them would still compile. `replaced` stays empty.
  report_.repacked({entry.stored, entry.name, entry.size, entry.dataOffset, entry.path}, what, why);
}

void RepackWords::summary(const RepackSummary& summary) {
  // The three leading fields go by position, the rest by name. What is not set keeps its default,
  // such as -1 for `problems`, which marks a run that is not a test.
  Summary shown{summary.dataStart, summary.totalBytes, summary.entryCount};
  shown.removed = summary.removed;
  shown.keptNoFile = summary.keptNoFile;
  shown.dryRun = summary.dryRun;
  shown.output = summary.output;
  report_.summary(shown);
}

}  // namespace morvik
