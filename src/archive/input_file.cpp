#include "archive/input_file.h"

#include <algorithm>
#include <cstring>

#include "host/failure.h"
#include "names/little_endian.h"

namespace morvik {
namespace {

// The file holds fewer bytes than when it was opened, or other ones: what follows would be
// read from the wrong place.
[[noreturn]] void changedWhileRead() {
  throw Failure(ErrorNumber::DeviceIoError, Site::InputChanged);
}

/// The bytes a read delivered; a read the host could not finish ends the run.
std::size_t delivered(const ReadResult& read) {
  if (read.failure) throw *read.failure;
  return read.bytes;
}

}  // namespace

InputFile::InputFile(std::unique_ptr<ReadFile> file)
    : file_(std::move(file)), length_(file_->size()) {}

void InputFile::seekTo(int64_t target) {
  if (target < 0 || target > kLastOffset) {
    throw Failure(ErrorNumber::BadRecordNumber, Site::InputSeek);
  }
  offset_ = target;
}

std::span<const char> InputFile::windowAhead() const {
  const int64_t windowEnd = windowStart_ + static_cast<int64_t>(windowSize_);
  if (offset_ < windowStart_ || offset_ >= windowEnd) return {};
  return std::span<const char>(window_).subspan(static_cast<std::size_t>(offset_ - windowStart_),
                                                static_cast<std::size_t>(windowEnd - offset_));
}

ReadResult InputFile::readChecked(int64_t offset, std::span<char> dest) {
  ReadResult read = file_->readAt(offset, dest);
  checkUnchanged();
  return read;
}

bool InputFile::refillWindow() {
  bool follows = offset_ == windowStart_ + static_cast<int64_t>(windowSize_);
  reach_ = follows ? std::min(reach_ * 2, window_.size()) : kFirstReach;
  windowStart_ = offset_;
  const ReadResult read = readChecked(offset_, std::span<char>(window_).first(reach_));
  windowSize_ = read.bytes;
  // A read ahead that fails on the way keeps what it got: the bytes beyond may never be
  // needed, and a read that needs them fails again there.
  if (read.failure && read.bytes == 0) throw *read.failure;
  if (!read.failure && static_cast<int64_t>(windowSize_) <
                           std::min<int64_t>(static_cast<int64_t>(reach_), length_ - offset_)) {
    changedWhileRead();
  }
  return windowSize_ > 0;
}

std::size_t InputFile::deliver(std::span<char> dest) {
  std::size_t done = 0;
  while (done < dest.size() && offset_ < length_) {
    std::size_t want = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(dest.size() - done), length_ - offset_));
    std::span<const char> ahead = windowAhead();
    if (ahead.empty()) {
      if (want >= kDirectRead) {
        // Chunks of data go straight to the destination; the window serves names and lengths.
        std::size_t got = delivered(readChecked(offset_, dest.subspan(done, want)));
        if (got < want) changedWhileRead();
        offset_ += static_cast<int64_t>(got);
        done += got;
        continue;
      }
      if (!refillWindow()) break;
      continue;
    }
    std::size_t take = std::min(want, ahead.size());
    std::memcpy(dest.data() + done, ahead.data(), take);
    offset_ += static_cast<int64_t>(take);
    done += take;
  }
  return done;
}

int32_t InputFile::readInt32() {
  std::array<char, 4> bytes{};
  deliver(bytes);
  return static_cast<int32_t>(static_cast<uint32_t>(little_endian::read(bytes.data(), 4)));
}

void InputFile::copyBlockTo(WriteFile& sink, int64_t count) {
  if (count <= 0) return;
  int64_t moved = 0;
  while (moved < count && offset_ < length_) {
    // What the read-ahead window holds goes from there.
    std::span<const char> ahead = windowAhead();
    if (!ahead.empty()) {
      ahead = ahead.first(static_cast<std::size_t>(
          std::min<int64_t>(count - moved, static_cast<int64_t>(ahead.size()))));
      sink.append(ahead);
      offset_ += static_cast<int64_t>(ahead.size());
      moved += static_cast<int64_t>(ahead.size());
      continue;
    }
    // A long run moves in one piece (a piece at a time while watched), which the host may
    // copy without the program; the rest
    // of a short entry comes through the window, which reads on into the records after it,
    // so that a run of small entries costs one read for many.
    const int64_t available = std::min(length_ - offset_, count - moved);
    if (available >= static_cast<int64_t>(window_.size())) {
      const int64_t piece = watcher_ != nullptr ? std::min(available, kWatchedPiece) : available;
      const int64_t got = sink.appendFrom(*file_, offset_, piece);
      checkUnchanged();
      if (got < piece) changedWhileRead();
      offset_ += got;
      moved += got;
      if (watcher_ == nullptr) break;
      watcher_->reached(offset_);
      continue;
    }
    if (!refillWindow()) break;
  }
  sink.appendZeros(count - moved);
}

std::optional<int64_t> InputFile::readOver(int64_t count) {
  int64_t left = std::min(count, length_ - offset_);
  if (left <= 0) return std::nullopt;
  // What the window holds has been read already.
  const std::span<const char> ahead = windowAhead();
  const auto held = std::min<int64_t>(left, static_cast<int64_t>(ahead.size()));
  offset_ += held;
  left -= held;
  while (left > 0) {
    const auto want =
        static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(window_.size())));
    // The window takes the bytes, so that a record right behind them is read from it.
    windowStart_ = offset_;
    windowSize_ = 0;
    const ReadResult read = readChecked(offset_, std::span<char>(window_).first(want));
    if (read.failure) return offset_ + static_cast<int64_t>(read.bytes);
    if (read.bytes < want) changedWhileRead();
    windowSize_ = read.bytes;
    offset_ += static_cast<int64_t>(read.bytes);
    left -= static_cast<int64_t>(read.bytes);
    if (watcher_ != nullptr) watcher_->reached(offset_);
  }
  return std::nullopt;
}

void InputFile::readAt(int64_t offset, std::span<char> dest) {
  if (delivered(readChecked(offset, dest)) < dest.size()) changedWhileRead();
}

void InputFile::checkUnchanged() {
  if (file_->changed()) changedWhileRead();
}

void InputFile::skip(int64_t count) {
  if (count > 0 && offset_ < length_) offset_ += std::min(count, length_ - offset_);
}

std::string InputFile::readText(int16_t count) {
  if (count < 0) throw Failure(ErrorNumber::IllegalFunctionCall, Site::NameText);
  std::string text(static_cast<std::size_t>(count), '\0');
  text.resize(deliver(text));
  return text;
}

}  // namespace morvik
