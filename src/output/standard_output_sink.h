#pragma once

#include "output/entry_sink.h"

namespace morvik {

/// Each entry's bytes go to standard output, one entry after the other in archive order, and
/// nothing is made (--stdout).
class StandardOutputSink final : public EntrySink {
 public:
  explicit StandardOutputSink(WriteFile& out) : out_(out) {}

  void start() override {}
  void prepare(const EntryName&) override {}
  Destination open(const EntryName&, int64_t) override { return {&out_}; }
  Placement finish() override { return Placement::Written; }
  std::string_view placedPath() const override { return {}; }

 private:
  WriteFile& out_;
};

}  // namespace morvik
