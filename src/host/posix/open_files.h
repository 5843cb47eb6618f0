#pragma once

// How many descriptors the parts of a POSIX host may keep open at once: shared out of the
// process's limit once, when the host is set up, so that together they never run it out.

#include <cstddef>

namespace morvik::posix {

/// The descriptors that the parts of a host may keep open beyond the run's own few (see
/// kRunOwn), each part's share of what the limit leaves.
struct OpenFileShares {
  std::size_t directories = 1;  // the working tree's directories that it may close again
  /// Descriptors that may wait for the background to let go of them; as many again may be
  /// being let go of meanwhile. None: each is closed at once.
  std::size_t waiting = 0;
  /// Directories that the background makes files ahead in, two descriptors each (its own
  /// open of the directory, and the file). None: no file is made ahead.
  std::size_t ahead = 0;
};

/// What a run keeps open at most besides the shares and what was open when the host was set
/// up: the input, the start directory, the output directory, the file being written and a
/// second one (a copy's source, a listing, what a replacement puts aside), a directory opened
/// before the tree lets go of another, and the directories the tree keeps open beyond its
/// share while a file in them is unfinished. A repack keeps as many: the input, its tree's top,
/// the directory it reached last and the one it opens from, the file it reads, and the new
/// file with its directory and a listing.
inline constexpr std::size_t kRunOwn = 8;

/// The shares of a process that may have `limit` descriptors open, `open` of them open now:
/// a quarter, an eighth and a sixteenth of what the run's own leave, up to 1024, 1024 and 64,
/// and at least one directory. Whenever the limit leaves room for the run's own and a
/// directory, the shares fit in it.
OpenFileShares sharesOf(std::size_t limit, std::size_t open);

/// Raises the process's limit on open files (the soft one) to its hard limit, where the host
/// allows it, and shares out what remains of it once the descriptors open now are counted.
/// Throws nothing: where the limit cannot be read, 256 are assumed.
OpenFileShares takeOpenFiles();

}  // namespace morvik::posix
