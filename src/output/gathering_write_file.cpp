/*
 * Holds short appends back and passes them on in order: whatever goes straight to the file is
 * preceded by a flush of the bytes gathered before it.
 */
#include "output/gathering_write_file.h"

#include "host/failure.h"

namespace morvik {

void GatheringWriteFile::append(std::span<const char> bytes) {
  if (pending_.size() + bytes.size() > kGather) flush();
  // Nothing is pending here: with even one byte held, a chunk of 65536 exceeded kGather above and
  // was flushed.
  if (bytes.size() >= kGather) {
    file_->append(bytes);
    return;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

int64_t GatheringWriteFile::appendFrom(ReadFile& source, int64_t offset, int64_t count) {
  flush();
  return file_->appendFrom(source, offset, count);
}

void GatheringWriteFile::appendZeros(int64_t count) {
  flush();
  file_->appendZeros(count);
}

void GatheringWriteFile::close() {
  flush();
  file_->close();
}

void GatheringWriteFile::flush() {
  if (pending_.empty()) return;
  try {
    file_->append(pending_);
  } catch (const Failure&) {
    pending_.clear();  // not tried again at close
    throw;
  }
  pending_.clear();
}

}  // namespace morvik
