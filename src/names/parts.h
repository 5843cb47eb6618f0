#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <string_view>

namespace morvik {

/// One part of a name split at "\".
struct Part {
  std::string_view text;  ///< The part itself, without separators.
  std::string_view path;  ///< The name from its start up to the end of this part.
  bool last = false;      ///< Whether no "\" follows.
};

/// The parts of a name between its "\" separators, front to back: "media\\title.bmp" has
/// "media" and then "title.bmp". Every "\" ends one part and starts the next, so a name always
/// has at least one part: "" is one empty part, "a\\" ends in an empty one and "a\\\\b" has one
/// in the middle. The name is not copied and must outlive the iterators, which do not need the
/// Parts they came from.
///
///   for (const Part& part : partsOf(name)) ...
///   std::ranges::all_of(partsOf(name), [](const Part& part) { ... })
class Parts {
 public:
  class Iterator {
   public:
    using value_type = Part;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;

    Part operator*() const {
      return {name_.substr(start_, end_ - start_), name_.substr(0, end_), end_ == name_.size()};
    }

    Iterator& operator++() {
      if (end_ == name_.size()) {
        start_ = end_ = kDone;
      } else {
        start_ = end_ + 1;
        end_ = endFrom(name_, start_);
      }
      return *this;
    }

    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }

    bool operator==(const Iterator& other) const { return start_ == other.start_; }

   private:
    friend class Parts;
    static constexpr std::size_t kDone = std::string_view::npos;

    static std::size_t endFrom(std::string_view name, std::size_t start) {
      const std::size_t slash = name.find('\\', start);
      return slash == std::string_view::npos ? name.size() : slash;
    }

    Iterator(std::string_view name, std::size_t start)
        : name_(name), start_(start), end_(start == kDone ? kDone : endFrom(name, start)) {}

    std::string_view name_;
    std::size_t start_ = kDone;  // where the part begins; kDone past the last one
    std::size_t end_ = kDone;    // the "\" after it, or the end of the name
  };

  explicit Parts(std::string_view name) : name_(name) {}

  Iterator begin() const { return Iterator(name_, 0); }
  Iterator end() const { return Iterator(name_, Iterator::kDone); }

 private:
  std::string_view name_;
};

/// The parts of `name` split at "\" (see Parts).
inline Parts partsOf(std::string_view name) { return Parts(name); }

/// Whether one path ("\" between parts) comes before another in byte order, told from the
/// first parts where the two differ, `a` of the one and `b` of the other, each with whether it
/// is its path's last: so two paths of a tree compare without either being built. None when
/// only the parts below can tell: a part that holds "\" where the other path has its separator,
/// or one part twice.
inline std::optional<bool> beforeFromParts(std::string_view a, bool aLast, std::string_view b,
                                           bool bLast) {
  const std::size_t common = std::min(a.size(), b.size());
  if (const int order = a.substr(0, common).compare(b.substr(0, common)); order != 0) {
    return order < 0;
  }
  if (a.size() == b.size()) {
    if (aLast == bLast) return std::nullopt;
    return aLast;  // the path that ends here is the shorter
  }
  // The shorter part ends its path, or a "\" follows it, against the longer one's next byte.
  const bool aShorter = a.size() < b.size();
  if (aShorter ? aLast : bLast) return aShorter;
  const auto next = static_cast<unsigned char>((aShorter ? b : a)[common]);
  if (next == '\\') return std::nullopt;
  return aShorter == ('\\' < next);
}

/// Whether the path of one name below a directory of a tree comes before another's, told as
/// beforeFromParts tells it from the parts right below the directory where the two paths
/// meet: `a` below directory `atA`, `b` below `atB`. `up(directory)` gives a directory's
/// name, its parent and how deep it is. None where beforeFromParts tells none.
template <typename Up>
std::optional<bool> beforeInTree(std::string_view a, uint32_t atA, std::string_view b, uint32_t atB,
                                 const Up& up) {
  bool lastA = true;
  bool lastB = true;
  const auto climb = [&up](uint32_t& at, std::string_view& part, bool& last) {
    const auto step = up(at);
    part = step.name;
    last = false;
    at = step.parent;
  };
  while (up(atA).depth > up(atB).depth) climb(atA, a, lastA);
  while (up(atB).depth > up(atA).depth) climb(atB, b, lastB);
  while (atA != atB) {
    climb(atA, a, lastA);
    climb(atB, b, lastB);
  }
  return beforeFromParts(a, lastA, b, lastB);
}

}  // namespace morvik

// A Parts refers to its name, so its iterators outlive it.
template <>
inline constexpr bool std::ranges::enable_borrowed_range<morvik::Parts> = true;
