/*
 * Checks an entry's bytes against a file already on disk as they arrive. `start` resets the offset
 * and the verdict, and each `append` carries on where the last one stopped.
 */
#include "output/comparing_file.h"

#include <algorithm>
#include <cstring>

namespace morvik {

void ComparingFile::start(std::unique_ptr<ReadFile> existing) {
  existing_ = std::move(existing);
  offset_ = 0;
  size_ = existing_->size();
  differs_ = false;
}

void ComparingFile::append(std::span<const char> bytes) {
  const int64_t at = offset_;
  offset_ += static_cast<int64_t>(bytes.size());
  // Once a byte differs the rest is not read, nor what lies past the file's end.
  if (differs_ || bytes.empty()) return;
  if (offset_ > size_) {
    differs_ = true;
    return;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t step = std::min(bytes.size() - done, kStep);
    // The buffer is reused and never shrinks: 150000 bytes are compared in steps of 65536, 65536
    // and 18928.
    held_.resize(std::max(held_.size(), step));
    const ReadResult read =
        existing_->readAt(at + static_cast<int64_t>(done), std::span<char>(held_).first(step));
    if (read.bytes != step || std::memcmp(held_.data(), bytes.data() + done, step) != 0) {
      differs_ = true;
      return;
    }
    done += step;
  }
}

}  // namespace morvik
