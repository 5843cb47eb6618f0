/*
 * Puts a new file together from runs of the input and bytes from elsewhere. A copy only widens a
 * pending run, and flush moves it; whatever appends other bytes flushes first, so that all land in
 * the order of the calls. After the last copy the caller must flush, as destruction does not.
 */
#include "archive/repack_writer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "host/failure.h"

namespace morvik {

void RepackWriter::copy(int64_t from, int64_t to) {
  // Only a run that starts where the last ended joins it: 100 to 200, then 200 to 250, move as 150
  // bytes at once, while a next run from 300 moves those first.
  if (from != runEnd_) flush();
  if (runStart_ == runEnd_) runStart_ = from;
  runEnd_ = to;
}

void RepackWriter::append(std::string_view bytes) {
  flush();
  out_.append(bytes);
  written_ += static_cast<int64_t>(bytes.size());
}

void RepackWriter::appendFile(ReadFile& file, int64_t size) {
  flush();
  // Watched, a long file goes in pieces, each told of.
  const int64_t piece = watcher_ != nullptr ? InputFile::kWatchedPiece : size;
  for (int64_t done = 0; done < size;) {
    const int64_t want = std::min(size - done, piece);
    if (out_.appendFrom(file, done, want) != want) changed();
    done += want;
    written_ += want;
    if (watcher_ != nullptr) watcher_->copied(done);
  }
  unchanged(file);
}

bool RepackWriter::compare(ReadFile& file, int64_t offset, int64_t count, Copying copies) {
  const bool copying = copies == Copying::Yes;
  if (copying) flush();
  const auto chunk = static_cast<std::size_t>(std::min<int64_t>(count, int64_t{1} << 20));
  std::vector<char> mine(chunk);
  std::vector<char> theirs(chunk);
  bool same = true;
  // Without copying, the first difference ends the loop; with it, the rest must still reach the
  // new file.
  for (int64_t done = 0; done < count && (same || copying);) {
    const auto want =
        static_cast<std::size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(chunk)));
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
    if (watcher_ != nullptr) watcher_->copied(done);
  }
  unchanged(file);
  return same;
}

void RepackWriter::flush() {
  if (runEnd_ == runStart_) return;
  input_.seekTo(runStart_);
  input_.copyBlockTo(out_, runEnd_ - runStart_);
  written_ += runEnd_ - runStart_;
  // Emptied at its end, not at zero: offset() stays the same, and a copy from there needs no
  // flush.
  runStart_ = runEnd_;
}

void RepackWriter::changed() { throw Failure(ErrorNumber::DeviceIoError, Site::TreeChanged); }

void RepackWriter::unchanged(ReadFile& file) {
  if (file.changed()) changed();
}

}  // namespace morvik
