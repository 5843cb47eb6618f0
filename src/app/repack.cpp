#include "app/repack.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/report_format.h"
#include "app/texts.h"
#include "app/tree_match.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/record_map.h"
#include "archive/repack_writer.h"
#include "archive/record_writer.h"
#include "host/host.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "input/edited_tree.h"
#include "names/entry_name.h"
#include "names/folded_names.h"
#include "names/placeable.h"

namespace morvik {
namespace {

/// What becomes of one entry of the input, planned before anything is written.
struct EntryPlan {
  Repacked what = Repacked::Kept;  // Replaced stands for "take the file", until compared
  KeptBecause why = KeptBecause::None;
  EditedTree::Item file = 0;       // its file in the tree, unless it is kept or removed
};

/// The input's entries planned, and how the tree met them.
struct EntriesPlan {
  std::deque<EntryPlan> entries;
  TreeMatch match;
  int64_t removed = 0;
};

/// The files that the run reads and writes as they stood before it, which the tree may hold:
/// neither is ever added to the game.
struct TheGame {
  std::optional<StandingFile> input;
  std::optional<StandingFile> output;  // what --output names, when a regular file stands there
};

/// A file of the tree that is told of and not added.
struct LeftOut {
  std::string path;  // as the user names it (see treePath)
  std::string cause;
  bool itself = false;  // the input or the new file: no fault of the tree
};

/// A file of the tree that goes into the new file behind the input's entries.
struct AddedFile {
  EditedTree::Item file = 0;
  uint32_t nameAt = 0;        // its stored name in AddedFiles::names, terminating byte included,
  uint32_t storedLength = 0;  // and then its text
  uint32_t textLength = 0;
};

struct AddedFiles {
  std::vector<AddedFile> files;  // in the byte order of their stored names
  std::string names;
  std::vector<LeftOut> leftOut;  // in the byte order of their paths in the tree
  int64_t found = 0;  // the files that no entry names and the patterns take, added or not

  std::string_view storedName(const AddedFile& file) const {
    return std::string_view(names).substr(file.nameAt, file.storedLength);
  }
  std::string_view text(const AddedFile& file) const {
    return std::string_view(names).substr(file.nameAt + file.storedLength, file.textLength);
  }
};

KeptBecause keptFor(Lookup lookup) {
  switch (lookup) {
    case Lookup::NoFile: return KeptBecause::NoFile;
    case Lookup::NotRegular: return KeptBecause::NotRegular;
    case Lookup::NotPlaced: return KeptBecause::NotPlaced;
    case Lookup::Found: break;
  }
  return KeptBecause::None;
}

/// A file of the tree as the user names it: below the tree as given, the host's separator
/// between parts (a "\\" inside a POSIX name stays what it is).
std::string treePath(const RepackSettings& settings, const EditedTree& edited,
                     EditedTree::Item file) {
  return settings.tree + settings.host.separator + edited.pathOf(file, settings.host.separator);
}

/// Why a file of the tree is the input or the new file itself, if it is one of them: it is
/// opened only when it has the size of one.
const char* gameFileCause(const RepackSettings& settings, EditedTree& edited,
                          EditedTree::Item file, const TheGame& game, RepackProgress& progress) {
  const int64_t size = edited.sizeOf(file);
  const auto sized = [size](const std::optional<StandingFile>& it) {
    return it && it->size == size;
  };
  if (!sized(game.input) && !sized(game.output)) return nullptr;
  progress.reading = treePath(settings, edited, file);
  const std::unique_ptr<ReadFile> opened = edited.open(file);
  progress.reading.clear();
  const std::optional<FileId> id = opened ? opened->id() : std::nullopt;
  if (!id) return nullptr;
  if (sized(game.input) && *id == game.input->id) return "it is the input";
  if (sized(game.output) && *id == game.output->id) return "it is the output";
  return nullptr;
}

/// The files of the tree that no entry names, as new entries sorted by their stored names.
/// Each directory of a new file's name is spelt as the input's entries spell it, so that the
/// next extraction puts the file where it was found. A file is told of and left out when it
/// is not a regular file, when it is the input or the new file, when its name cannot be
/// stored, when extraction would not place it where it stands, and when its name would meet
/// another's in the game, whose file system ignored letter case: the same name, or a name
/// that is a file where the other has a directory. A file that the removal takes is left out
/// without a word, as one that the selection leaves out is.
AddedFiles newFiles(const RepackSettings& settings, const RecordMap& map, EditedTree& edited,
                    const TheGame& game, RepackProgress& progress) {
  AddedFiles added;
  std::vector<std::pair<std::string, EditedTree::Item>> found;
  for (EditedTree::Item file : edited.unclaimed()) found.emplace_back(edited.pathOf(file), file);
  if (found.empty()) return added;
  // Of new files whose names meet, the first in byte order is added.
  std::sort(found.begin(), found.end());

  FoldedNames names(true);
  for (const MappedRecord& record : map.records) {
    names.add(EntryName(map.name(record), settings.decoding).text());
  }
  for (const auto& [path, item] : found) {
    const EditedTree::Item file = item;  // a name of its own, which a lambda can take
    const std::string text = names.spell(path);
    if (settings.removal != nullptr && settings.removal->selects(text)) continue;
    if (settings.selection != nullptr && !settings.selection->selects(text)) continue;
    const auto leftOut = [&](std::string_view cause) {
      added.leftOut.push_back({treePath(settings, edited, file), std::string(cause)});
    };
    if (!edited.speltOf(file)) {
      ++added.found;
      leftOut("the name cannot be spelt in the system's code page (--charset takes names in "
              "full)");
      continue;
    }
    if (edited.kindOf(file) != ItemKind::File) {
      leftOut("not a regular file");
      continue;
    }
    if (const char* cause = gameFileCause(settings, edited, file, game, progress)) {
      leftOut(cause);
      added.leftOut.back().itself = true;
      continue;
    }
    ++added.found;
    // A "\" inside a name of the tree would be a separator once stored.
    if (edited.holdsBackslash(file) || !isPlaceableEntryName(text)) {
      leftOut("extraction would not place a file of this name");
      continue;
    }
    std::optional<std::string> name = settings.names->encode(text);
    if (!name) {
      leftOut("the name cannot be written in " + settings.charset);
      continue;
    }
    // The walk counts a name in 16 bits, its terminating byte included.
    if (name->size() + 1 > kLongestStoredName) {
      leftOut("the name is too long to be stored");
      continue;
    }
    const FoldedNames::Clash clash = names.check(text);
    if (clash.sameName) {
      leftOut("another entry has this name but for letter case");
      continue;
    }
    if (clash.fileAndDirectory) {
      leftOut("another entry's name makes it both a file and a directory");
      continue;
    }
    names.add(text);
    if (added.names.size() + name->size() + 1 + text.size() > UINT32_MAX) throw std::bad_alloc();
    added.files.push_back({file, static_cast<uint32_t>(added.names.size()),
                           static_cast<uint32_t>(name->size() + 1),
                           static_cast<uint32_t>(text.size())});
    added.names += *name;
    added.names += '\0';
    added.names += text;
  }
  std::sort(added.files.begin(), added.files.end(),
            [&added](const AddedFile& a, const AddedFile& b) {
              return added.storedName(a) < added.storedName(b);
            });
  return added;
}

/// Each entry of the input with what becomes of it: its file found as extraction placed it,
/// and of two entries of one name the last taking it; removed when the removal takes it, or
/// when pruning and it finds no file. Counts how the tree met the entries on the way.
EntriesPlan planEntries(const RepackSettings& settings, const RecordMap& map,
                        EditedTree& edited) {
  EntriesPlan plan;
  std::deque<EntryPlan>& entries = plan.entries;
  for (const MappedRecord& record : map.records) {
    const EntryName name(map.name(record), settings.decoding);
    // An entry left out or removed still claims its file: the file is its, not new, and an
    // earlier entry of its name keeps its own data, whatever a pattern tells apart that
    // extraction merged.
    const EditedTree::Found found = edited.find(name, static_cast<int64_t>(entries.size()));
    EntryPlan entry;
    entry.what = found.lookup == Lookup::Found ? Repacked::Replaced : Repacked::Kept;
    entry.why = keptFor(found.lookup);
    entry.file = found.item;
    const bool removed =
        settings.removal != nullptr && settings.removal->selects(name.text());
    const bool taken =
        settings.selection == nullptr || settings.selection->selects(name.text());
    if (!taken) {
      entry.what = Repacked::Kept;
      entry.why = KeptBecause::LeftOut;
    }
    if (taken && !removed && record.dataLength > 0 && found.lookup != Lookup::NotPlaced) {
      ++plan.match.withData;
      if (found.lookup == Lookup::NoFile) ++plan.match.noFile;
    }
    if (removed || (settings.prune && taken && found.lookup == Lookup::NoFile)) {
      entry.what = Repacked::Removed;
      entry.why = KeptBecause::None;
    }
    if (found.taken) {
      EntryPlan& earlier = entries[static_cast<std::size_t>(*found.taken)];
      if (earlier.what != Repacked::Removed) {
        earlier.what = Repacked::Kept;
        earlier.why = KeptBecause::LaterSameName;
      }
    }
    entries.push_back(entry);
  }
  plan.removed = std::count_if(entries.begin(), entries.end(), [](const EntryPlan& entry) {
    return entry.what == Repacked::Removed;
  });
  return plan;
}

std::string counted(int64_t count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

/// Refuses a tree that does not look like the input's extraction, unless forced. True when
/// it did.
bool refusedAsMismatched(const RepackSettings& settings, const TreeMatch& match,
                         Report& report) {
  if (settings.force || !treeMismatched(match)) return false;
  std::string cause = "no file in the tree for ";
  cause += std::to_string(match.noFile);
  cause += " of ";
  cause += counted(match.withData, "entry", "entries");
  cause += " with data, and ";
  cause += counted(match.newFiles, "file", "files");
  cause += " that no entry names: was it extracted with another --charset? (--force writes "
           "it anyway)";
  report.refused(RefusalKind::TreeMismatch, settings.input, {settings.tree, cause});
  return true;
}

/// Refuses what the format cannot hold: a file too large for an entry, or a new file too large
/// to be addressed. True when it did.
bool refusedAsTooLarge(const RepackSettings& settings, const RecordMap& map, int64_t inputLength,
                       const std::deque<EntryPlan>& plan, const AddedFiles& added,
                       const EditedTree& edited, Report& report) {
  int64_t total = map.entriesStart + (inputLength - map.footerAt);
  const auto fits = [&](EditedTree::Item file, std::size_t storedLength) {
    const int64_t size = edited.sizeOf(file);
    if (size > kLargestLength) {
      report.refused(RefusalKind::TooLarge, settings.input,
                     {treePath(settings, edited, file),
                      "the file is too large for an entry: " + std::to_string(size) +
                          " bytes, of at most " + std::to_string(kLargestLength)});
      return false;
    }
    total += kRecordHeads + static_cast<int64_t>(storedLength) + size;
    return true;
  };
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const MappedRecord& record = map.records[i];
    if (plan[i].what == Repacked::Removed) continue;
    if (plan[i].what == Repacked::Kept) {
      total += record.end() - record.recordOffset;
    } else if (!fits(plan[i].file, record.nameLength)) {
      return true;
    }
  }
  for (const AddedFile& file : added.files) {
    if (!fits(file.file, file.storedLength)) return true;
  }
  if (total <= kLargestLength) return false;
  report.refused(RefusalKind::TooLarge, settings.input,
                 {settings.output, "the new file would be " + std::to_string(total) +
                                       " bytes, more than the format's " +
                                       std::to_string(kLargestLength)});
  return true;
}

/// Opens a file of the tree that is to be written, which must be as it was listed.
std::unique_ptr<ReadFile> openTreeFile(const RepackSettings& settings, EditedTree& edited,
                                       EditedTree::Item item, RepackProgress& progress) {
  progress.reading = treePath(settings, edited, item);
  std::unique_ptr<ReadFile> file = edited.open(item);
  if (!file || file->size() != edited.sizeOf(item)) RepackWriter::changed();
  return file;
}

/// Writes one entry of the input into the new file and reports it; returns its data length
/// there. An entry that would take its file keeps the input's bytes when the file holds just
/// those. A removed entry is reported with its length as stored, and nothing is written.
int32_t writeEntry(const RepackSettings& settings, const RecordMap& map,
                   const MappedRecord& record, EntryPlan& entry, EditedTree& edited,
                   RepackWriter& writer, Report& report, RepackProgress& progress) {
  const int64_t at = writer.offset();
  const int64_t dataOffset = record.dataOffset();
  int64_t dataLength = record.dataLength;
  if (entry.what == Repacked::Removed) {
    const EntryName name(map.name(record), settings.decoding);
    report.repacked({name.stored(), name.text(), record.dataLength, dataOffset}, entry.what,
                    entry.why);
    return 0;
  }
  if (entry.what == Repacked::Kept) {
    writer.copy(record.recordOffset, record.end());
  } else {
    std::unique_ptr<ReadFile> file = openTreeFile(settings, edited, entry.file, progress);
    const int64_t size = edited.sizeOf(entry.file);
    dataLength = size;
    if (record.dataLength != size) {
      // The name's length and bytes as stored, and the file's length.
      writer.copy(record.recordOffset, dataOffset - kLengthField);
      writer.append(lengthField(static_cast<int32_t>(size)));
      writer.appendFile(*file, size);
    } else {
      // Of the same length, the entry keeps its head as stored, whatever its data.
      writer.copy(record.recordOffset, dataOffset);
      if (!writer.copiesUnread(record.recordOffset, at)) {
        // The input's bytes would be read anyway: the file's go on the way, read once.
        if (writer.compare(*file, dataOffset, size, true)) entry.what = Repacked::Same;
      } else if (writer.compare(*file, dataOffset, size, false)) {
        // The data from the input, which the host copies unread.
        entry.what = Repacked::Same;
        writer.copy(dataOffset, dataOffset + size);
      } else {
        writer.appendFile(*file, size);
      }
    }
    progress.reading.clear();
  }

  const EntryName name(map.name(record), settings.decoding);
  const std::string path =
      entry.what == Repacked::Kept ? std::string() : treePath(settings, edited, entry.file);
  report.repacked({name.stored(), name.text(), static_cast<int32_t>(dataLength),
                   at + (dataOffset - record.recordOffset), path},
                  entry.what, entry.why);
  return static_cast<int32_t>(dataLength);
}

/// Writes one new file into the new file and reports it; returns its data length.
int32_t writeNewFile(const RepackSettings& settings, const AddedFiles& added, const AddedFile& entry,
                     EditedTree& edited, RepackWriter& writer, Report& report,
                     RepackProgress& progress) {
  const int64_t at = writer.offset();
  const std::string_view stored = added.storedName(entry);
  std::unique_ptr<ReadFile> file = openTreeFile(settings, edited, entry.file, progress);
  const int64_t size = edited.sizeOf(entry.file);
  writer.append(recordHead(stored, static_cast<int32_t>(size)));
  writer.appendFile(*file, size);
  progress.reading.clear();

  report.repacked({stored.substr(0, stored.size() - 1), added.text(entry),
                   static_cast<int32_t>(size),
                   at + kRecordHeads + static_cast<int64_t>(stored.size()),
                   treePath(settings, edited, entry.file)},
                  Repacked::Added, KeptBecause::None);
  return static_cast<int32_t>(size);
}

/// Where a dry run writes: nothing is kept, and what would only be copied is not read. A read
/// that would fail is not found so, but a file of the tree that changes meanwhile is.
class DiscardedFile final : public WriteFile {
 public:
  void append(std::span<const char>) override {}
  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override {
    return std::clamp<int64_t>(source.size() - offset, 0, count);
  }
  bool copiesUnread(const ReadFile&, int64_t, int64_t) override { return true; }
  void appendZeros(int64_t) override {}
  void close() override {}
};

}  // namespace

void repackInput(const RepackSettings& settings, std::unique_ptr<ReadFile> inputFile,
                 HostFiles& files, Report& report, RepackProgress& progress) {
  TheGame game;
  if (const std::optional<FileId> id = inputFile->id()) game.input = {*id, inputFile->size()};
  std::optional<InputFile> input(std::in_place, std::move(inputFile));
  const Verdict verdict = validateAppendedData(*input);
  if (!verdict.accepted()) {
    report.refused(RefusalKind::NotDarkBasic, settings.input, {settings.input, kNotDarkBasic});
    return;
  }
  const std::optional<RecordMap> map = mapRecords(*input, verdict);
  if (!map) {
    report.refused(RefusalKind::NotWellFormed, settings.input,
                   {settings.input, "its entry records do not end where its footer begins "
                                    "('morvik --test' tells why)"});
    return;
  }

  const std::unique_ptr<SourceTree> tree = files.openTree(settings.tree);
  // The real run looks again when it makes the new file.
  game.output = files.checkReplacement(settings.output);
  EditedTree edited(*tree, {settings.host.ignoresCase, settings.host.trimsNames},
                    &progress.listing, settings.host.separator);
  EntriesPlan planned = planEntries(settings, *map, edited);
  std::deque<EntryPlan>& plan = planned.entries;
  const AddedFiles added =
      settings.addNew ? newFiles(settings, *map, edited, game, progress) : AddedFiles{};
  planned.match.newFiles = added.found;
  if (refusedAsMismatched(settings, planned.match, report)) return;
  for (const LeftOut& file : added.leftOut) {
    if (file.itself) report.gameInTree({file.path, file.cause});
    else report.notAdded({file.path, file.cause});
  }
  if (refusedAsTooLarge(settings, *map, input->fileLength(), plan, added, edited, report)) {
    return;
  }

  std::unique_ptr<ReplacementFile> replacement;
  DiscardedFile discarded;
  if (!settings.dryRun) replacement = files.createReplacement(settings.output);
  WriteFile& out = replacement ? static_cast<WriteFile&>(*replacement) : discarded;
  RepackWriter writer(*input, out);
  writer.copy(0, map->entriesStart);
  uint32_t totalBytes = 0;  // wrapping as a 32-bit count, as the summary shows it
  for (std::size_t i = 0; i < plan.size(); ++i) {
    totalBytes += static_cast<uint32_t>(
        writeEntry(settings, *map, map->records[i], plan[i], edited, writer, report, progress));
  }
  for (const AddedFile& file : added.files) {
    totalBytes += static_cast<uint32_t>(
        writeNewFile(settings, added, file, edited, writer, report, progress));
  }
  writer.copy(map->footerAt, input->fileLength());
  writer.flush();

  // The input is let go before the new file takes a name, which may be the input's own.
  input->checkUnchanged();
  const std::optional<uint32_t> permissions = input->permissions();
  input.reset();
  if (replacement) replacement->commit(permissions);
  Summary summary{map->dataStart, static_cast<int32_t>(totalBytes),
                  static_cast<int64_t>(plan.size()) - planned.removed +
                      static_cast<int64_t>(added.files.size())};
  if (settings.removal != nullptr || settings.prune) summary.removed = planned.removed;
  report.summary(summary);
}

}  // namespace morvik
