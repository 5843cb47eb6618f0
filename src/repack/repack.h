#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/repack_writer.h"
#include "archive/selection.h"
#include "host/host_files.h"
#include "host/host_traits.h"
#include "names/name_codec.h"
#include "repack/repack_report.h"
#include "repack/repack_request.h"

namespace morvik {

/// Told how far a repack has come as it writes, for a status line: within an entry whose data
/// comes from a file of the tree, how far into it (as CopyWatcher), and after each entry of
/// the input, how far into the input.
class RepackWatcher : public CopyWatcher {
 public:
  /// The data of the entry written next, `name` as the host spells it, comes from a file of
  /// the tree, `size` bytes long.
  virtual void writing(std::string_view name, int64_t size) = 0;
  /// The input's bytes up to `offset` have been gone through.
  virtual void passed(int64_t offset) = 0;
};

/// What a repack is asked to do: the request, with its paths as the host spells them, and
/// what the run works out for it.
struct RepackSettings : RepackRequest {
  explicit RepackSettings(RepackRequest asked) : RepackRequest(std::move(asked)) {}

  std::string input;  // the executable whose entries are written anew, as given
  /// Turns stored names into the host's, as extraction did; none when they stay bytes.
  const NameCodec* decoding = nullptr;
  /// Turns the names of new files back into stored bytes, in the code page named so.
  const NameCodec* names = nullptr;
  /// The entries and new files taken; the other entries are carried over unchanged.
  Selection* selection = nullptr;
  /// The entries taken out of the game, whatever else holds, and the new files never added:
  /// those it selects. None removes none.
  Selection* removal = nullptr;
  HostTraits host = kPosixTraits;    // how the host spells and compares the tree's names
  RepackWatcher* watcher = nullptr;  // told how far the writing has come, if any
};

/// Writes the input anew as `settings.output`: the program and lead records as they are, each
/// entry in its order with its data from its file in the tree where extraction places it, or
/// as stored when there is none, but for the entries removed, then the tree's files that no
/// entry names, in the byte order of their stored names, then the footer and the trailer. The
/// input itself and the file that `settings.output` names are never added. Refuses, before
/// anything is made, an input that is not well-formed (see mapRecords), an output that cannot
/// be replaced (see HostFiles::checkReplacement), a tree that does not look like the input's
/// (see treeVerdict) unless forced, and sizes beyond the format's 32 bits. The new file
/// takes its name whole, once complete; a failure leaves nothing behind, and names the file or
/// the directory of the tree it happened at, if it was one below the tree. A dry run does all
/// of it, reports the same, and makes no file. What it plans and makes, and why it refuses, it
/// tells `report` as it goes, by cause; the words are the reader's.
void repackInput(const RepackSettings& settings, std::unique_ptr<ReadFile> input, HostFiles& files,
                 RepackReport& report);

}  // namespace morvik
