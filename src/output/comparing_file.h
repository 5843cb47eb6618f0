#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/read_file.h"
#include "host/write_file.h"

namespace morvik {

/// Where an entry's bytes go when a file of its length stands at its name already: nothing is
/// written; each byte appended is compared with the existing file's at the same offset, as the
/// entry's data goes by, so that the entry is read once either way.
class ComparingFile final : public WriteFile {
 public:
  /// Compares what is appended from now on with `existing`, from its start.
  void start(std::unique_ptr<ReadFile> existing);
  void append(std::span<const char> bytes) override;
  /// Lets go of the existing file; nothing else, as nothing was written.
  void close() override { existing_.reset(); }
  /// Whether the bytes appended since `start` are the existing file's, all of them: every
  /// one read back alike, and nothing left over. One that could not be read counts as
  /// differing.
  bool same() const { return !differs_ && offset_ == size_; }
  /// Which file the existing file is, while it is held (see ReadFile::id).
  std::optional<FileId> id() const { return existing_ ? existing_->id() : std::nullopt; }

 private:
  static constexpr std::size_t kStep = 65536;

  std::unique_ptr<ReadFile> existing_;
  int64_t offset_ = 0;
  int64_t size_ = 0;        // the existing file's, when it was opened
  bool differs_ = false;    // a byte differed, could not be read, or lies past its end
  std::vector<char> held_;  // its bytes at the offsets being compared
};

}  // namespace morvik
