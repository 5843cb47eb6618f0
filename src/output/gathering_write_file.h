#pragma once

#include <memory>
#include <vector>

#include "host/write_file.h"

namespace morvik {

/// Gathers small appends into one buffer, so that the many short chunks of an entry cost the
/// host one write. Runs copied from a file, zero bytes and the close go through once the
/// gathered bytes have.
class GatheringWriteFile final : public WriteFile {
 public:
  static constexpr std::size_t kGather = 65536;

  explicit GatheringWriteFile(std::unique_ptr<WriteFile> file) : file_(std::move(file)) {}

  void append(std::span<const char> bytes) override;
  int64_t appendFrom(ReadFile& source, int64_t offset, int64_t count) override;
  void appendZeros(int64_t count) override;
  void close() override;
  /// Writes out what is gathered, so that the file holds every byte appended so far.
  void flush();

 private:
  std::unique_ptr<WriteFile> file_;
  std::vector<char> pending_;
};

}  // namespace morvik
