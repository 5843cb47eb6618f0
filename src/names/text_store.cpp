#include "names/text_store.h"

#include <cstring>
#include <new>

namespace morvik {

uint32_t TextStore::keep(std::string_view head, std::string_view text) {
  const std::size_t size = head.size() + text.size();
  if (size > kLongest) throw std::bad_alloc();
  if (kLongest - used_ < size) {
    // Positions are 32 bits: 65536 blocks at most.
    if (blocks_.size() >= (uint64_t{1} << 32) / kLongest) throw std::bad_alloc();
    // Not filled: the pages of a block that nothing has been written to cost no memory.
    blocks_.push_back(std::unique_ptr<char[]>(new char[kLongest]));
    used_ = 0;
  }
  const auto at = static_cast<uint32_t>((blocks_.size() - 1) * kLongest + used_);
  char* to = blocks_.back().get() + used_;
  if (!head.empty()) std::memcpy(to, head.data(), head.size());
  if (!text.empty()) std::memcpy(to + head.size(), text.data(), text.size());
  used_ += size;
  return at;
}

}  // namespace morvik
