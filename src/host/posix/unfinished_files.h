#pragma once

// What a signal that ends a run takes with it: the files the run has made and not finished,
// and the status line it shows on standard error.

#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <string_view>

namespace morvik::posix {

/// The files of a run that are made and not finished, each by its directory, its name there
/// and its device and inode (or its open descriptor, which tells them), and the bytes that
/// erase the status line shown. All of it lives in fixed slots, so that a signal handler reads
/// it without allocating or locking. It does not own the directories' descriptors: whoever
/// records a file keeps its directory open until the file is dropped. Throws nothing; a run
/// that records more files at once than it has slots for ends at once (abort).
class UnfinishedFiles {
 public:
  UnfinishedFiles() = default;
  UnfinishedFiles(const UnfinishedFiles&) = delete;
  UnfinishedFiles& operator=(const UnfinishedFiles&) = delete;

  /// Records a file this run made and has not finished, by its directory `dir`, its name
  /// there and its descriptor `fd`, which identifies it.
  void add(int dir, std::string_view leaf, int fd);
  /// The same for a file whose descriptor `fd` stays open while it is recorded, so that it is
  /// identified through the descriptor when it is removed, and recording it costs no call.
  /// While it is recorded, `settle` comes before the descriptor is closed.
  void addOpen(int dir, std::string_view leaf, int fd);
  /// The descriptor `fd` of a file recorded by `addOpen` is about to be closed: the file is
  /// identified from now on by its device and inode, taken now.
  void settle(int fd);
  /// The file is finished, moved or removed.
  void drop(int dir, std::string_view leaf);
  /// Whether a file in the directory `dir` is recorded: that directory must stay open.
  bool holdsDirectory(int dir) const;
  /// Removes every recorded file that is still the one the run made, and forgets them all.
  /// Safe to call from a signal handler.
  void removeAll() noexcept;

  /// For the handlers of the signals that end a run: erases the status line, removes the
  /// unfinished files and ends the process by `signal`, at once or, while a step is held, when
  /// it is done.
  void endBy(int signal) noexcept;
  /// While a status line stands on standard error, the bytes that erase it, at most
  /// kEraseBytes of them: `endBy` writes them first. Empty once no line stands there. For the
  /// console that draws the line; safe whenever a signal falls.
  void eraseOnEnd(std::string_view bytes) noexcept;
  static constexpr std::size_t kEraseBytes = 16;

  /// Holds off `endBy` for one step: a file made and recorded, or moved or removed and
  /// forgotten, or a line of the report written whole, so that no signal falls between.
  class Step {
   public:
    explicit Step(UnfinishedFiles& files) : files_(files) { files_.holding_ = files_.holding_ + 1; }
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    UnfinishedFiles& files_;
  };

 private:
  // A run keeps at most a temp file and a copy of it unfinished at once.
  static constexpr std::size_t kSlots = 4;
  static constexpr std::size_t kLeafBytes = 4096;
  struct Slot {
    volatile int used = 0;
    int dir = -1;
    int fd = -1;  // the file's open descriptor, which identifies it; -1 once settled
    dev_t device = 0;
    ino_t inode = 0;
    char leaf[kLeafBytes] = {};
  };
  /// Takes a free slot: identified by `info` where given, else through `fd`.
  void record(int dir, std::string_view leaf, int fd, const struct stat* info);

  Slot slots_[kSlots];
  volatile sig_atomic_t holding_ = 0;  // steps in hand
  volatile sig_atomic_t pending_ = 0;  // the signal held off, or 0
  char erase_[kEraseBytes] = {};
  volatile sig_atomic_t eraseLength_ = 0;  // of the bytes in `erase_`; 0 for no line shown
};

}  // namespace morvik::posix
