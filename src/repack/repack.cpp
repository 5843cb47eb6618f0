#include "repack/repack.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/record_map.h"
#include "archive/record_writer.h"
#include "archive/repack_writer.h"
#include "host/host.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "input/edited_tree.h"
#include "names/entry_name.h"
#include "names/folded_names.h"
#include "names/name_limits.h"
#include "names/parts.h"
#include "names/placeable.h"
#include "names/temp_name.h"
#include "repack/tree_match.h"

namespace morvik {
namespace {

/// What becomes of one entry of the input, planned before anything is written.
struct EntryPlan {
  Repacked what = Repacked::Kept;  // Replaced stands for "take the file", until compared
  KeptBecause why = KeptBecause::None;
  bool staysInTree = false;   // removed, and its file stands in the tree, its own
  EditedTree::Item file = 0;  // its file in the tree, unless it is kept or removed
};
// A million entries take their plans, each 8 bytes.
static_assert(sizeof(EntryPlan) == 8);

/// An entry taken, that finds no file and that --prune keeps, as extraction writes none.
struct Unpruned {
  std::size_t entry = 0;
  Unwritten why = Unwritten::None;
};

/// The input's entries planned, and how the tree met them.
struct EntriesPlan {
  std::deque<EntryPlan> entries;
  TreeMatch match;
  int64_t removed = 0;
  std::vector<Unpruned> unpruned;  // with --prune, in the entries' order
};

/// The files that the run reads and writes as they stood before it, which the tree may hold:
/// neither is ever added to the game.
struct TheGame {
  std::optional<StandingFile> input;
  std::optional<StandingFile> output;  // what --output names, when a regular file stands there
};

/// A file of the tree that is told of and not added.
struct LeftOut {
  EditedTree::Item file = 0;
  NotAdded why = NotAdded::NotRegular;
};

/// A directory of the new files' names: its part once, as stored and as text, below its
/// parent's.
struct StoredFolder {
  uint32_t parent = 0;
  uint32_t depth = 0;     // its parts, itself included
  uint32_t length = 0;    // its whole name's bytes as stored, "\" between parts
  uint32_t storedAt = 0;  // its part as stored in AddedFiles::names, then as text
  uint16_t storedLength = 0;
  uint16_t textLength = 0;
};

/// A file of the tree that goes into the new file behind the input's entries. Its stored name
/// is its folder's parts, a "\" after each, and then its own part; its text is so too, its own
/// part its name in the tree.
struct AddedFile {
  EditedTree::Item file = 0;
  uint32_t folder = 0;  // in AddedFiles::folders
  uint32_t leafAt = 0;  // its own part as stored, in AddedFiles::names
  uint32_t leafLength = 0;
  uint32_t storedLength = 0;  // its whole stored name, terminating byte included
};

/// The new files, their names kept a part each, below their folders: each folder's part once,
/// and no name kept whole.
struct AddedFiles {
  static constexpr uint32_t kNone = UINT32_MAX;

  std::vector<AddedFile> files;         // in the byte order of their stored names
  std::deque<StoredFolder> folders{1};  // the first is the top
  std::vector<uint32_t> folderOf;       // each folder of the tree's stored folder, or kNone
  std::string names;
  std::vector<LeftOut> leftOut;  // in the byte order of their paths in the tree
  // The files that no entry names and the patterns take, added or not, whose names go
  // beyond ASCII.
  int64_t foundBeyondAscii = 0;

  std::string_view part(uint32_t at, uint32_t length) const {
    return std::string_view(names).substr(at, length);
  }
  std::string_view storedPart(const StoredFolder& folder) const {
    return part(folder.storedAt, folder.storedLength);
  }

  /// Its stored name, terminating byte included, built for the moment.
  std::string storedName(const AddedFile& file) const {
    std::string name = joined(file, part(file.leafAt, file.leafLength), file.storedLength - 1,
                              [this](const StoredFolder& folder) { return storedPart(folder); });
    name += '\0';
    return name;
  }
  /// Its name as text, built for the moment.
  std::string text(const EditedTree& edited, const AddedFile& file) const {
    const std::string_view leaf = edited.nameOf(file.file);
    std::size_t length = leaf.size();
    for (uint32_t at = file.folder; at != 0; at = folders[at].parent) {
      length += folders[at].textLength + 1;
    }
    return joined(file, leaf, length, [this](const StoredFolder& folder) {
      return part(folder.storedAt + folder.storedLength, folder.textLength);
    });
  }

  /// Whether `a`'s stored name comes before `b`'s in byte order, told from their parts.
  bool before(const AddedFile& a, const AddedFile& b) const {
    struct Step {
      std::string_view name;
      uint32_t parent;
      uint32_t depth;
    };
    const std::optional<bool> order =
        beforeInTree(part(a.leafAt, a.leafLength), a.folder, part(b.leafAt, b.leafLength), b.folder,
                     [this](uint32_t at) {
                       const StoredFolder& folder = folders[at];
                       return Step{storedPart(folder), folder.parent, folder.depth};
                     });
    return order ? *order : storedName(a) < storedName(b);
  }

  /// Keeps `file`, whose name is `text` and `stored` as stored (no terminating byte): its
  /// own part, and each part of a folder not kept before. Those are found by the separators of
  /// the name, which `codec` tells, as in cp932 a 0x5C can be the second byte of a character.
  void add(const EditedTree& edited, EditedTree::Item file, std::string_view text,
           std::string_view stored, const NameCodec& codec) {
    if (names.size() + stored.size() + text.size() > UINT32_MAX) throw std::bad_alloc();
    if (folderOf.size() < edited.folderCount()) folderOf.resize(edited.folderCount(), kNone);
    // The folders not kept yet, from the file's own up; then kept from the top down: part i
    // of the name is that of the folder i + 1 parts deep.
    std::vector<EditedTree::Folder> missing;
    EditedTree::Folder at = edited.folderOf(file);
    for (; at != EditedTree::kTopFolder && folderOf[at] == kNone; at = edited.parentOf(at)) {
      missing.push_back(at);
    }
    uint32_t parent = at == EditedTree::kTopFolder ? 0 : folderOf[at];
    if (!missing.empty()) {
      const NameCodec::Decoded name = codec.decodeName(stored);
      for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        const StoredFolder& above = folders[parent];
        const std::size_t i = above.depth;
        // From the separator before the part, or the name's start, to the one after it.
        const std::size_t storedFrom = i == 0 ? 0 : name.separators[i - 1].first + 1;
        const std::size_t textFrom = i == 0 ? 0 : name.separators[i - 1].second + 1;
        const auto [storedTo, textTo] = name.separators[i];
        // A directory's name in the tree is far shorter, and so are its spellings.
        if (textTo - textFrom > UINT16_MAX || storedTo - storedFrom > UINT16_MAX) {
          throw std::bad_alloc();
        }
        StoredFolder kept;
        kept.parent = parent;
        kept.depth = above.depth + 1;
        kept.length = static_cast<uint32_t>(storedTo);
        kept.storedAt = static_cast<uint32_t>(names.size());
        kept.storedLength = static_cast<uint16_t>(storedTo - storedFrom);
        kept.textLength = static_cast<uint16_t>(textTo - textFrom);
        names += stored.substr(storedFrom, storedTo - storedFrom);
        names += text.substr(textFrom, textTo - textFrom);
        folderOf[*folder] = static_cast<uint32_t>(folders.size());
        folders.push_back(kept);
        parent = folderOf[*folder];
      }
    }
    const std::size_t leaf = folders[parent].depth == 0 ? 0 : folders[parent].length + 1;
    files.push_back({file, parent, static_cast<uint32_t>(names.size()),
                     static_cast<uint32_t>(stored.size() - leaf),
                     static_cast<uint32_t>(stored.size() + 1)});
    names += stored.substr(leaf);
  }

 private:
  /// A name of `length` bytes, built from the end: `leaf`, and above it each folder's part as
  /// `partOf` gives it, "\" between them.
  template <typename PartOf>
  std::string joined(const AddedFile& file, std::string_view leaf, std::size_t length,
                     const PartOf& partOf) const {
    std::string name(length, '\\');
    std::size_t end = length;
    const auto put = [&](std::string_view part) {
      end -= part.size();
      name.replace(end, part.size(), part);
      if (end > 0) --end;  // the separator before it
    };
    put(leaf);
    for (uint32_t at = file.folder; at != 0; at = folders[at].parent) put(partOf(folders[at]));
    return name;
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

/// Runs `step` on the file of the tree at `path`: a failure to read it names the file.
template <typename Step>
auto readingTreeFile(const std::string& path, Step&& step) {
  try {
    return step();
  } catch (Failure& failure) {
    if (failure.site == Site::TreeRead || failure.site == Site::TreeChanged) {
      failure.concerns(path);
    }
    throw;
  }
}

/// Opens a file of the tree that is to be written, which must be as it was listed.
std::unique_ptr<ReadFile> openTreeFile(EditedTree& edited, EditedTree::Item item) {
  std::unique_ptr<ReadFile> file = edited.open(item);
  if (!file || file->size() != edited.sizeOf(item)) RepackWriter::changed();
  return file;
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

/// One repack under way: what it is asked, the input's records, the tree read back and the
/// names met so far, which its steps share.
class Repacking {
 public:
  Repacking(const RepackSettings& settings, HostFiles& files, RepackReport& report,
            std::optional<InputFile>& input, const RecordMap& map,
            std::optional<StandingFile> inputAsFound)
      : settings(settings),
        files(files),
        report(report),
        input(input),
        map(map),
        tree(files.openTree(settings.tree)),
        // The real run looks again when it makes the new file.
        game{inputAsFound, files.checkReplacement(settings.output)},
        edited(*tree, {settings.host.ignoresCase, settings.host.trimsNames}, settings.tree,
               settings.host.separator) {}

  /// Plans every entry and new file, refuses or tells what is left out, and writes.
  void run();

 private:
  std::string treePath(EditedTree::Item file) const;
  std::optional<NotAdded> gameFileCause(EditedTree::Item file);
  AddedFiles newFiles();
  Unwritten unwritten(Lookup lookup, const EntryName& name, const FoldedNames::Clash& clash) const;
  EntriesPlan planEntries();
  bool refusedAsMismatched(const TreeMatch& match);
  bool refusedAsTooLarge(const std::deque<EntryPlan>& plan, const AddedFiles& added);
  int32_t writeEntry(const MappedRecord& record, EntryPlan& entry, RepackWriter& writer);
  int32_t writeNewFile(const AddedFiles& added, const AddedFile& entry, RepackWriter& writer);

  const RepackSettings& settings;
  HostFiles& files;
  RepackReport& report;
  std::optional<InputFile>& input;  // let go before the new file takes its name
  const RecordMap& map;
  const std::unique_ptr<SourceTree> tree;
  const TheGame game;
  EditedTree edited;
  /// The game's names as its file system saw them, the entries' and then the new files',
  /// made only when needed.
  std::optional<FoldedNames> entryNames;
};

/// A file of the tree as the user names it: below the tree as given, the host's separator
/// between parts (a "\\" inside a POSIX name stays what it is).
std::string Repacking::treePath(EditedTree::Item file) const {
  return settings.tree + settings.host.separator + edited.pathOf(file, settings.host.separator);
}

/// Whether a file of the tree is the input or the new file itself, if it is one of them: it
/// is opened only when it has the size of one.
std::optional<NotAdded> Repacking::gameFileCause(EditedTree::Item file) {
  const int64_t size = edited.sizeOf(file);
  const auto sized = [size](const std::optional<StandingFile>& it) {
    return it && it->size == size;
  };
  if (!sized(game.input) && !sized(game.output)) return std::nullopt;
  const std::unique_ptr<ReadFile> opened =
      readingTreeFile(treePath(file), [&] { return edited.open(file); });
  const std::optional<FileId> id = opened ? opened->id() : std::nullopt;
  if (!id) return std::nullopt;
  if (sized(game.input) && *id == game.input->id) return NotAdded::Input;
  if (sized(game.output) && *id == game.output->id) return NotAdded::Output;
  return std::nullopt;
}

/// The files of the tree that no entry names, as new entries sorted by their stored names;
/// `names` holds the input's entries, or is made so, and takes each file added. Each
/// directory of a new file's name is spelt as the input's entries spell it, so that the next
/// extraction puts the file where it was found. A file is told of and left out when it is not
/// a regular file, when it is the input or the new file, when its name cannot be stored, when
/// extraction would not place it where it stands, when it is a temp file that an extraction
/// left, and when its name would meet another's in
/// the game, whose file system ignored letter case: the same name, or a name that is a file
/// where the other has a directory. A file that the removal takes is left out without a word,
/// as one that the selection leaves out is. A file's path and name are built for the moment
/// it is looked at, and only their parts are kept.
AddedFiles Repacking::newFiles() {
  AddedFiles added;
  std::vector<EditedTree::Item> found = edited.unclaimed();
  if (found.empty()) return added;
  if (!entryNames) {
    entryNames.emplace(FoldedNames::Spellings::Kept);
    for (const MappedRecord& record : map.records) {
      entryNames->add(EntryName(map.name(record), settings.decoding).text());
    }
  }
  FoldedNames& names = *entryNames;
  // Of new files whose names meet, the first in byte order is added.
  std::sort(found.begin(), found.end(),
            [this](EditedTree::Item a, EditedTree::Item b) { return edited.pathBefore(a, b); });

  for (const EditedTree::Item file : found) {
    const std::string text = names.spell(edited.pathOf(file));
    if (settings.removal != nullptr && settings.removal->selects(text)) continue;
    if (settings.selection != nullptr && !settings.selection->selects(text)) continue;
    const auto leftOut = [&](NotAdded why) { added.leftOut.push_back({file, why}); };
    // Named as only this program names its temp files beside a final name: a run ended by
    // SIGKILL or a loss of power left it, with part of an entry's bytes. Plain mode's tmp.tmp
    // is a name that games and users give their own files too, and is added as any.
    if (edited.kindOf(file) == ItemKind::File && isTempNameBeside(edited.nameOf(file))) {
      leftOut(NotAdded::Unfinished);
      continue;
    }
    if (!edited.speltOf(file)) {
      // A name the code page cannot spell goes beyond ASCII.
      ++added.foundBeyondAscii;
      leftOut(NotAdded::Unspelt);
      continue;
    }
    if (edited.kindOf(file) != ItemKind::File) {
      leftOut(NotAdded::NotRegular);
      continue;
    }
    if (const std::optional<NotAdded> itself = gameFileCause(file)) {
      leftOut(*itself);
      continue;
    }
    if (beyondAscii(text)) ++added.foundBeyondAscii;
    // A "\" inside a name of the tree would be a separator once stored.
    if (edited.holdsBackslash(file) || !isPlaceableEntryName(text)) {
      leftOut(NotAdded::NotPlaced);
      continue;
    }
    const std::optional<std::string> name = settings.names->encode(text);
    if (!name) {
      leftOut(NotAdded::NotInCharset);
      continue;
    }
    // The walk counts a name in 16 bits, its terminating byte included.
    if (name->size() + 1 > kLongestStoredName) {
      leftOut(NotAdded::TooLong);
      continue;
    }
    const FoldedNames::Clash clash = names.check(text);
    if (clash.sameName) {
      leftOut(NotAdded::SameName);
      continue;
    }
    if (clash.fileAndDirectory) {
      leftOut(NotAdded::FileAndDirectory);
      continue;
    }
    names.add(text);
    added.add(edited, file, text, *name, *settings.names);
  }
  std::sort(added.files.begin(), added.files.end(),
            [&added](const AddedFile& a, const AddedFile& b) { return added.before(a, b); });
  return added;
}

/// Why extraction writes no file for an entry that finds none, if it writes none: as it tells
/// "(not written: ...)", in its order. `clash` is what the entry met among those before it,
/// whose file or directory stands in its way.
Unwritten Repacking::unwritten(Lookup lookup, const EntryName& name,
                               const FoldedNames::Clash& clash) const {
  if (lookup == Lookup::NotPlaced) return Unwritten::UnsafeName;
  if (lookup != Lookup::NoFile) return Unwritten::None;
  // The tree's own name takes its part of the path, as the output directory's does.
  NameLimits limits = settings.host.limits;
  limits.path -= std::min(limits.path, settings.tree.size() + 1);
  if (!fitsLimits(name.text(), limits)) return Unwritten::TooLong;
  if (clash.fileAndDirectory) return Unwritten::FileAndDirectory;
  if (tree->refuses(name.text())) return Unwritten::Refused;
  return Unwritten::None;
}

/// Each entry of the input with what becomes of it: its file found as extraction placed it,
/// and of two entries of one name the last taking it; removed when the removal takes it, or
/// when pruning and it finds no file where extraction wrote one. Counts how the tree met the
/// entries on the way. With --prune, `names` is made, and takes each entry's name.
EntriesPlan Repacking::planEntries() {
  EntriesPlan plan;
  std::deque<EntryPlan>& entries = plan.entries;
  if (settings.prune) entryNames.emplace(FoldedNames::Spellings::Kept);
  for (const MappedRecord& record : map.records) {
    const EntryName name(map.name(record), settings.decoding);
    const FoldedNames::Clash clash =
        entryNames ? entryNames->add(name.text()) : FoldedNames::Clash{};
    // An entry left out or removed still claims its file: the file is its, not new, and an
    // earlier entry of its name keeps its own data, whatever a pattern tells apart that
    // extraction merged.
    const EditedTree::Found found = edited.find(name, static_cast<int64_t>(entries.size()));
    // Without --prune the names are not gathered, and what they meet is not known.
    const Unwritten why = unwritten(found.lookup, name, clash);
    EntryPlan entry;
    entry.what = found.lookup == Lookup::Found ? Repacked::Replaced : Repacked::Kept;
    entry.why = keptFor(found.lookup);
    entry.file = found.item;
    const bool removed = settings.removal != nullptr && settings.removal->selects(name.text());
    const bool taken = settings.selection == nullptr || settings.selection->selects(name.text());
    if (!taken) {
      entry.what = Repacked::Kept;
      entry.why = KeptBecause::LeftOut;
    }
    // An entry whose file extraction never writes tells nothing of the tree.
    if (taken && !removed && record.dataLength > 0 && why == Unwritten::None) {
      const bool beyond = beyondAscii(name.stored());
      const bool missing = found.lookup == Lookup::NoFile;
      ++plan.match.withData;
      plan.match.noFile += missing;
      plan.match.beyondAscii += beyond;
      plan.match.beyondAsciiNoFile += beyond && missing;
    }
    if (removed) {
      entry.what = Repacked::Removed;
      entry.why = KeptBecause::None;
      entry.staysInTree = found.lookup == Lookup::Found;
    } else if (settings.prune && taken && why != Unwritten::None) {
      plan.unpruned.push_back({entries.size(), why});
    } else if (settings.prune && taken && found.lookup == Lookup::NoFile) {
      entry.what = Repacked::Removed;
      entry.why = KeptBecause::None;
    }
    if (found.taken) {
      EntryPlan& earlier = entries[static_cast<std::size_t>(*found.taken)];
      earlier.staysInTree = false;  // the file is this entry's now
      if (earlier.what != Repacked::Removed) {
        earlier.what = Repacked::Kept;
        earlier.why = found.sameFile ? KeptBecause::LaterSameFile : KeptBecause::LaterSameName;
      }
    }
    entries.push_back(entry);
  }
  plan.removed = std::count_if(entries.begin(), entries.end(), [](const EntryPlan& entry) {
    return entry.what == Repacked::Removed;
  });
  return plan;
}

/// Refuses a tree that does not look like the input's extraction, unless forced. True when
/// it did.
bool Repacking::refusedAsMismatched(const TreeMatch& match) {
  if (settings.force || treeVerdict(match) == TreeVerdict::Extracted) return false;
  RepackRefused refused{RepackRefusal::TreeMismatch, settings.tree};
  refused.match = match;
  report.refused(refused);
  return true;
}

/// Refuses what the format cannot hold: a file too large for an entry, or a new file too large
/// to be addressed. True when it did.
bool Repacking::refusedAsTooLarge(const std::deque<EntryPlan>& plan, const AddedFiles& added) {
  int64_t total = map.entriesStart + (input->fileLength() - map.footerAt);
  const auto fits = [&](EditedTree::Item file, std::size_t storedLength) {
    const int64_t size = edited.sizeOf(file);
    if (size > kLargestLength) {
      const std::string path = treePath(file);
      report.refused({RepackRefusal::FileTooLarge, path, size});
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
  report.refused({RepackRefusal::GameTooLarge, settings.output, total});
  return true;
}

/// Writes one entry of the input into the new file and reports it; returns its data length
/// there. An entry that would take its file keeps the input's bytes when the file holds just
/// those. A removed entry is reported with its length as stored, and nothing is written.
int32_t Repacking::writeEntry(const MappedRecord& record, EntryPlan& entry, RepackWriter& writer) {
  const int64_t at = writer.offset();
  const int64_t dataOffset = record.dataOffset();
  int64_t dataLength = record.dataLength;
  const EntryName name(map.name(record), settings.decoding);
  if (entry.what == Repacked::Removed) {
    if (settings.watcher != nullptr) settings.watcher->passed(record.end());
    // Its file, which stays, is the tree's to tell of.
    const std::string path = entry.staysInTree ? treePath(entry.file) : std::string();
    report.repacked({name.stored(), name.text(), record.dataLength, dataOffset, path}, entry.what,
                    entry.why);
    return 0;
  }
  if (entry.what == Repacked::Kept) {
    writer.copy(record.recordOffset, record.end());
  } else {
    readingTreeFile(treePath(entry.file), [&] {
      std::unique_ptr<ReadFile> file = openTreeFile(edited, entry.file);
      const int64_t size = edited.sizeOf(entry.file);
      dataLength = size;
      if (settings.watcher != nullptr) settings.watcher->writing(name.text(), size);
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
          if (writer.compare(*file, dataOffset, size, RepackWriter::Copying::Yes)) {
            entry.what = Repacked::Same;
          }
        } else if (writer.compare(*file, dataOffset, size, RepackWriter::Copying::No)) {
          // The data from the input, which the host copies unread.
          entry.what = Repacked::Same;
          writer.copy(dataOffset, dataOffset + size);
        } else {
          writer.appendFile(*file, size);
        }
      }
    });
  }

  const std::string path = entry.what == Repacked::Kept ? std::string() : treePath(entry.file);
  if (settings.watcher != nullptr) settings.watcher->passed(record.end());
  report.repacked({name.stored(), name.text(), static_cast<int32_t>(dataLength),
                   at + (dataOffset - record.recordOffset), path},
                  entry.what, entry.why);
  return static_cast<int32_t>(dataLength);
}

/// Writes one new file into the new file and reports it; returns its data length.
int32_t Repacking::writeNewFile(const AddedFiles& added, const AddedFile& entry,
                                RepackWriter& writer) {
  const int64_t at = writer.offset();
  const std::string stored = added.storedName(entry);
  const std::string text = added.text(edited, entry);
  const int64_t size = edited.sizeOf(entry.file);
  readingTreeFile(treePath(entry.file), [&] {
    std::unique_ptr<ReadFile> file = openTreeFile(edited, entry.file);
    if (settings.watcher != nullptr) settings.watcher->writing(text, size);
    writer.append(recordHead(stored, static_cast<int32_t>(size)));
    writer.appendFile(*file, size);
  });

  report.repacked(
      {std::string_view(stored).substr(0, stored.size() - 1), text, static_cast<int32_t>(size),
       at + kRecordHeads + static_cast<int64_t>(stored.size()), treePath(entry.file)},
      Repacked::Added, KeptBecause::None);
  return static_cast<int32_t>(size);
}

void Repacking::run() {
  EntriesPlan planned = planEntries();
  std::deque<EntryPlan>& plan = planned.entries;
  const AddedFiles added = !settings.noNew ? newFiles() : AddedFiles{};
  planned.match.newBeyondAscii = added.foundBeyondAscii;
  if (refusedAsMismatched(planned.match)) return;
  for (const Unpruned& entry : planned.unpruned) {
    const EntryName name(map.name(map.records[entry.entry]), settings.decoding);
    report.notPruned(name.text(), entry.why);
  }
  for (const LeftOut& file : added.leftOut) report.leftOut(treePath(file.file), file.why);
  if (refusedAsTooLarge(plan, added)) return;

  std::unique_ptr<ReplacementFile> replacement;
  DiscardedFile discarded;
  if (!settings.dryRun) replacement = files.createReplacement(settings.output);
  WriteFile& out = replacement ? static_cast<WriteFile&>(*replacement) : discarded;
  RepackWriter writer(*input, out);
  writer.watch(settings.watcher);
  writer.copy(0, map.entriesStart);
  uint32_t totalBytes = 0;  // wrapping as a 32-bit count, as the summary shows it
  for (std::size_t i = 0; i < plan.size(); ++i) {
    totalBytes += static_cast<uint32_t>(writeEntry(map.records[i], plan[i], writer));
  }
  for (const AddedFile& file : added.files) {
    totalBytes += static_cast<uint32_t>(writeNewFile(added, file, writer));
  }
  writer.copy(map.footerAt, input->fileLength());
  writer.flush();

  // The input is let go before the new file takes a name, which may be the input's own.
  input->checkUnchanged();
  const std::optional<uint32_t> permissions = input->permissions();
  input.reset();
  if (replacement) replacement->commit(permissions);
  RepackSummary summary;
  summary.dataStart = map.dataStart;
  summary.totalBytes = static_cast<int32_t>(totalBytes);
  summary.entryCount = static_cast<int64_t>(plan.size()) - planned.removed +
                       static_cast<int64_t>(added.files.size());
  if (settings.removal != nullptr || settings.prune) summary.removed = planned.removed;
  if (!settings.prune) {
    summary.keptNoFile = std::count_if(plan.begin(), plan.end(), [](const EntryPlan& entry) {
      return entry.what == Repacked::Kept && entry.why == KeptBecause::NoFile;
    });
  }
  summary.dryRun = settings.dryRun;
  if (!settings.dryRun) summary.output = settings.output;
  report.summary(summary);
}

}  // namespace

void repackInput(const RepackSettings& settings, std::unique_ptr<ReadFile> inputFile,
                 HostFiles& files, RepackReport& report) {
  std::optional<StandingFile> asFound;
  if (const std::optional<FileId> id = inputFile->id()) asFound = {*id, inputFile->size()};
  std::optional<InputFile> input(std::in_place, std::move(inputFile));
  const Verdict verdict = validateAppendedData(*input);
  if (!verdict.accepted()) return report.refused({RepackRefusal::NotDarkBasic, settings.input});
  const std::optional<RecordMap> map = mapRecords(*input, verdict);
  if (!map) return report.refused({RepackRefusal::NotWellFormed, settings.input});
  Repacking(settings, files, report, input, *map, asFound).run();
}

}  // namespace morvik
