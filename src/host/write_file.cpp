#include "host/write_file.h"

#include <algorithm>
#include <array>

namespace morvik {
namespace {

constexpr std::size_t kStep = 65536;

std::span<char> stepOf(std::array<char, kStep>& buffer, int64_t remaining) {
  return std::span<char>(buffer).first(
      static_cast<std::size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kStep))));
}

}  // namespace

int64_t WriteFile::appendFrom(ReadFile& source, int64_t offset, int64_t count) {
  std::array<char, kStep> buffer;
  int64_t done = 0;
  while (done < count) {
    std::span<char> step = stepOf(buffer, count - done);
    const ReadResult read = source.readAt(offset + done, step);
    if (read.failure) throw *read.failure;
    const std::size_t got = read.bytes;
    append(step.first(got));
    done += static_cast<int64_t>(got);
    if (got < step.size()) break;
  }
  return done;
}

void WriteFile::appendZeros(int64_t count) {
  std::array<char, kStep> zeros{};
  for (int64_t done = 0; done < count;) {
    std::span<char> step = stepOf(zeros, count - done);
    append(step);
    done += static_cast<int64_t>(step.size());
  }
}

}  // namespace morvik
