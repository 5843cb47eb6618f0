#include "app/repack.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "app/report_format.h"
#include "app/texts.h"
#include "archive/input_file.h"
#include "archive/layout.h"
#include "archive/record_map.h"
#include "archive/record_writer.h"
#include "host/host.h"
#include "host/replacement_file.h"
#include "host/source_tree.h"
#include "input/edited_tree.h"
#include "names/case_fold.h"
#include "names/entry_name.h"
#include "names/placeable.h"

namespace morvik {
namespace {

/// The largest length, and the largest size of the whole file, that the format's signed 32-bit
/// fields and offsets hold.
constexpr int64_t kLargest = 0x7FFFFFFF;
/// The longest stored name, its terminating byte included, that the walk reads back.
constexpr std::size_t kLongestName = 0x7FFF;

/// One entry of the new file, as planned before anything is written.
struct Planned {
  const EntryRecord* record = nullptr;  // the input's, for an entry of the input
  std::unique_ptr<EntryName> name;
  std::string stored;                   // a new file's stored name, its terminating byte included
  Repacked what = Repacked::Kept;       // Replaced stands for "take the file", until compared
  KeptBecause why = KeptBecause::None;
  TreeFile file;

  std::string_view storedName() const { return record ? record->storedName : stored; }
  /// The bytes it takes in the new file.
  int64_t bytes() const {
    if (what == Repacked::Kept) return record->dataOffset + record->dataLength - record->recordOffset;
    return 8 + static_cast<int64_t>(storedName().size()) + file.size;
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

/// The new file, written from front to back: runs of the input's own bytes are gathered and
/// moved in one piece, which the host may copy without the program.
class Writer {
 public:
  Writer(InputFile& input, WriteFile& out) : input_(input), out_(out) {}

  /// Where the next byte goes in the new file.
  int64_t offset() const { return written_ + (runEnd_ - runStart_); }
  /// The input's bytes from `from` to `to`; a run that follows the last goes with it.
  void copy(int64_t from, int64_t to) {
    if (from != runEnd_) flush();
    if (runStart_ == runEnd_) runStart_ = from;
    runEnd_ = to;
  }
  void append(std::string_view bytes) {
    flush();
    out_.append(bytes);
    written_ += static_cast<int64_t>(bytes.size());
  }
  /// All of `file`'s bytes, which must be as many as when it was listed.
  void appendFile(ReadFile& file, int64_t size) {
    flush();
    if (out_.appendFrom(file, 0, size) != size) changed();
    unchanged(file);
    written_ += size;
  }
  /// Whether `file` holds the input's `count` bytes from `offset` on. With `copying`, its
  /// bytes are appended on the way: where the host would bring the input's bytes into the
  /// program anyway, so they are read once, not twice.
  bool compare(ReadFile& file, int64_t offset, int64_t count, bool copying) {
    if (copying) flush();
    const auto chunk = static_cast<std::size_t>(std::min<int64_t>(count, int64_t{1} << 20));
    std::vector<char> mine(chunk);
    std::vector<char> theirs(chunk);
    bool same = true;
    for (int64_t done = 0; done < count && (same || copying);) {
      const auto want = static_cast<std::size_t>(
          std::min<int64_t>(count - done, static_cast<int64_t>(chunk)));
      const std::span<char> their = std::span<char>(theirs).first(want);
      const ReadResult read = file.readAt(done, their);
      if (read.failure) throw *read.failure;
      if (read.bytes < want) changed();
      if (same) {
        input_.readAt(offset + done, std::span<char>(mine).first(want));
        same = std::equal(their.begin(), their.end(), mine.begin());
      }
      if (copying) {
        out_.append(their);
        written_ += static_cast<int64_t>(want);
      }
      done += static_cast<int64_t>(want);
    }
    unchanged(file);
    return same;
  }
  /// Whether the host takes the input's bytes from `offset` on to `at` in the new file
  /// without the program.
  bool copiesUnread(int64_t offset, int64_t at) { return input_.copiesUnread(out_, offset, at); }
  [[noreturn]] static void changed() {
    throw Failure(ErrorNumber::DeviceIoError, Site::TreeChanged);
  }
  static void unchanged(ReadFile& file) {
    if (file.changed()) changed();
  }
  void flush() {
    if (runEnd_ == runStart_) return;
    input_.seekTo(runStart_);
    input_.copyBlockTo(out_, runEnd_ - runStart_);
    written_ += runEnd_ - runStart_;
    runStart_ = runEnd_;
  }

 private:
  InputFile& input_;
  WriteFile& out_;
  int64_t written_ = 0;
  int64_t runStart_ = 0;
  int64_t runEnd_ = 0;
};

/// A file of the tree as the user names it: below the tree as given, the host's separator
/// between parts (a "\\" inside a POSIX name stays what it is).
std::string treePath(const RepackSettings& settings, const TreeFile& file) {
  std::string path = settings.tree;
  for (const std::string& part : file.directory) path += kHostSeparator + part;
  return path + kHostSeparator + file.leaf;
}

/// The files of the tree that no entry names, as new entries sorted by their stored names. A
/// file whose name cannot be stored, would not be placed where it stands, or is another
/// entry's but for letter case (which the game's file system ignores) is told of and left out.
std::vector<Planned> newFiles(const RepackSettings& settings, const std::vector<Planned>& plan,
                              EditedTree& edited, Report& report) {
  std::unordered_set<std::string> names;
  for (const Planned& entry : plan) names.insert(foldCase(entry.name->text()));
  std::vector<TreeFile> files = edited.unclaimed();
  // Of new files whose names fold alike, the first in byte order is added.
  std::sort(files.begin(), files.end(),
            [](const TreeFile& a, const TreeFile& b) { return a.path() < b.path(); });
  std::vector<Planned> added;
  for (TreeFile& file : files) {
    const std::string text = file.path();
    if (settings.selection != nullptr && !settings.selection->selects(text)) continue;
    const std::string path = treePath(settings, file);
    if (!file.spelt) {
      report.notAdded({path, "the name cannot be spelt in the system's code page (--charset "
                             "takes names in full)"});
      continue;
    }
    // A "\" inside a name of the tree would be a separator once stored.
    const bool split = std::any_of(file.directory.begin(), file.directory.end(),
                                   [](const std::string& part) {
                                     return part.find('\\') != std::string::npos;
                                   }) ||
                       file.leaf.find('\\') != std::string::npos;
    if (split || !isPlaceableEntryName(text)) {
      report.notAdded({path, "extraction would not place a file of this name"});
      continue;
    }
    std::optional<std::string> stored = settings.names->encode(text);
    if (!stored) {
      report.notAdded({path, "the name cannot be written in " + settings.charset});
      continue;
    }
    // The walk counts a name in 16 bits, its terminating byte included.
    if (stored->size() + 1 > kLongestName) {
      report.notAdded({path, "the name is too long to be stored"});
      continue;
    }
    if (!names.insert(foldCase(text)).second) {
      report.notAdded({path, "another entry has this name but for letter case"});
      continue;
    }
    Planned entry;
    entry.stored = std::move(*stored);
    entry.stored += '\0';
    entry.what = Repacked::Added;
    entry.file = std::move(file);
    added.push_back(std::move(entry));
  }
  std::sort(added.begin(), added.end(),
            [](const Planned& a, const Planned& b) { return a.stored < b.stored; });
  return added;
}

/// Each entry of the input with what becomes of it: its file found as extraction placed it,
/// and of two entries of one name the last taking it.
std::vector<Planned> planEntries(const RepackSettings& settings, const RecordMap& map,
                                 EditedTree& edited) {
  std::vector<Planned> plan;
  plan.reserve(map.records.size());
  for (const EntryRecord& record : map.records) {
    Planned entry;
    entry.record = &record;
    entry.name = std::make_unique<EntryName>(record.name(), settings.decoding);
    // An entry left out still claims its file: the file is its, not new, and an earlier entry
    // of its name keeps its own data, whatever a pattern tells apart that extraction merged.
    std::optional<int64_t> taken;
    const Lookup lookup =
        edited.find(*entry.name, static_cast<int64_t>(plan.size()), entry.file, taken);
    entry.what = lookup == Lookup::Found ? Repacked::Replaced : Repacked::Kept;
    entry.why = keptFor(lookup);
    if (settings.selection != nullptr && !settings.selection->selects(entry.name->text())) {
      entry.what = Repacked::Kept;
      entry.why = KeptBecause::LeftOut;
    }
    if (taken) {
      Planned& earlier = plan[static_cast<std::size_t>(*taken)];
      earlier.what = Repacked::Kept;
      earlier.why = KeptBecause::LaterSameName;
    }
    plan.push_back(std::move(entry));
  }
  return plan;
}

/// Refuses what the format cannot hold: a file too large for an entry, or a new file too large
/// to be addressed. True when it did.
bool refusedAsTooLarge(const RepackSettings& settings, const RecordMap& map, int64_t inputLength,
                       const std::vector<Planned>& plan, Report& report) {
  int64_t total = map.entriesStart + (inputLength - map.footerAt);
  for (const Planned& entry : plan) {
    if (entry.what != Repacked::Kept && entry.file.size > kLargest) {
      const std::string path = treePath(settings, entry.file);
      report.refused(RefusalKind::TooLarge, settings.input,
                     {path, "the file is too large for an entry: " +
                                std::to_string(entry.file.size) + " bytes, of at most " +
                                std::to_string(kLargest)});
      return true;
    }
    total += entry.bytes();
  }
  if (total <= kLargest) return false;
  report.refused(RefusalKind::TooLarge, settings.input,
                 {settings.output, "the new file would be " + std::to_string(total) +
                                       " bytes, more than the format's " +
                                       std::to_string(kLargest)});
  return true;
}

/// Writes one entry of the new file and reports it; returns its data length. An entry that
/// would take its file keeps the input's bytes when the file holds just those.
int32_t writeEntry(const RepackSettings& settings, Planned& entry, SourceTree& tree,
                   Writer& writer, Report& report, RepackProgress& progress) {
  const EntryRecord* record = entry.record;
  const std::string_view stored = entry.storedName();
  const int64_t at = writer.offset();
  if (entry.what == Repacked::Kept) {
    writer.copy(record->recordOffset, record->dataOffset + record->dataLength);
  } else {
    progress.reading = treePath(settings, entry.file);
    std::unique_ptr<ReadFile> file = tree.open(entry.file.directory, entry.file.leaf);
    if (!file || file->size() != entry.file.size) Writer::changed();
    const int64_t size = entry.file.size;
    if (record == nullptr) {
      writer.append(recordHead(stored, static_cast<int32_t>(size)));
      writer.appendFile(*file, size);
    } else if (record->dataLength != size) {
      // The name's length and bytes as stored, and the file's length.
      writer.copy(record->recordOffset, record->dataOffset - 4);
      writer.append(lengthField(static_cast<int32_t>(size)));
      writer.appendFile(*file, size);
    } else {
      // Of the same length, the entry keeps its head as stored, whatever its data.
      writer.copy(record->recordOffset, record->dataOffset);
      if (!writer.copiesUnread(record->recordOffset, at)) {
        // The input's bytes would be read anyway: the file's go on the way, read once.
        if (writer.compare(*file, record->dataOffset, size, true)) entry.what = Repacked::Same;
      } else if (writer.compare(*file, record->dataOffset, size, false)) {
        // The data from the input, which the host copies unread.
        entry.what = Repacked::Same;
        writer.copy(record->dataOffset, record->dataOffset + size);
      } else {
        writer.appendFile(*file, size);
      }
    }
    progress.reading.clear();
  }
  const int64_t dataLength = entry.what == Repacked::Kept ? record->dataLength : entry.file.size;

  const std::string text = entry.name ? std::string(entry.name->text()) : entry.file.path();
  const std::string path = entry.what == Repacked::Kept ? std::string() : entry.file.path();
  report.repacked({stored.substr(0, stored.size() - 1), text, static_cast<int32_t>(dataLength),
                   at + 8 + static_cast<int64_t>(stored.size()), path},
                  entry.what, entry.why);
  return static_cast<int32_t>(dataLength);
}

}  // namespace

bool repackInput(const RepackSettings& settings, std::unique_ptr<ReadFile> inputFile,
                 FileSystem& files, Report& report, RepackProgress& progress) {
  std::optional<InputFile> input(std::in_place, std::move(inputFile));
  const Verdict verdict = validateAppendedData(*input);
  if (!verdict.accepted()) {
    report.refused(RefusalKind::NotDarkBasic, settings.input, {settings.input, kNotDarkBasic});
    return false;
  }
  const std::optional<RecordMap> map = mapRecords(*input, verdict);
  if (!map) {
    report.refused(RefusalKind::NotWellFormed, settings.input,
                   {settings.input, "its entry records do not end where its footer begins "
                                    "('morvik --test' tells why)"});
    return false;
  }

  const std::unique_ptr<SourceTree> tree = files.openTree(settings.tree);
  EditedTree edited(*tree, {kHostIgnoresCase, kHostTrimsNames}, &progress.listing);
  std::vector<Planned> plan = planEntries(settings, *map, edited);
  if (settings.addNew) {
    std::vector<Planned> added = newFiles(settings, plan, edited, report);
    for (Planned& entry : added) plan.push_back(std::move(entry));
  }
  if (refusedAsTooLarge(settings, *map, input->fileLength(), plan, report)) return true;

  const std::unique_ptr<ReplacementFile> out = files.createReplacement(settings.output);
  Writer writer(*input, *out);
  writer.copy(0, map->entriesStart);
  int32_t totalBytes = 0;  // wrapping as a 32-bit count, as the summary shows it
  for (Planned& entry : plan) {
    const int32_t dataLength = writeEntry(settings, entry, *tree, writer, report, progress);
    totalBytes = static_cast<int32_t>(static_cast<uint32_t>(totalBytes) +
                                      static_cast<uint32_t>(dataLength));
  }
  writer.copy(map->footerAt, input->fileLength());
  writer.flush();

  // The input is let go before the new file takes a name, which may be the input's own.
  input->checkUnchanged();
  const std::optional<uint32_t> permissions = input->permissions();
  input.reset();
  out->commit(permissions);
  report.summary({map->dataStart, totalBytes, static_cast<int64_t>(plan.size())});
  return true;
}

}  // namespace morvik
