#pragma once

#include <cstddef>
#include <string_view>

#include "host/console_device.h"

namespace morvik {

/// The console of the report: lines end in CR LF, and on the DOS tool's 80 columns an item
/// written behind other text that does not fit into the rest of the line starts the next line.
class Console {
 public:
  static constexpr std::size_t kWidth = 80;

  /// Whether a line that would pass the 80 columns is broken (the DOS tool's report), or not
  /// (option mode).
  enum class Columns { Free, Broken };

  /// Lines end in `lineEnd`: CR LF for the report as DOS wrote it. Texts spelt in UTF-8 are
  /// counted in characters, else in bytes.
  explicit Console(ConsoleDevice& device, std::string_view lineEnd = "\r\n",
                   TextSpelling spelling = TextSpelling::HostCodePage,
                   Columns columns = Columns::Broken)
      : device_(device),
        lineEnd_(lineEnd),
        utf8_(spelling == TextSpelling::Utf8),
        columns_(columns == Columns::Broken) {}

  /// Writes one item, first breaking the line when the item does not fit behind the text
  /// already on it.
  void put(std::string_view item);
  /// Ends the current line.
  void endLine();
  /// Writes `text` as an item and ends the line.
  void line(std::string_view text) {
    put(text);
    endLine();
  }

  ConsoleDevice& device() { return device_; }

 private:
  ConsoleDevice& device_;
  std::size_t widthOf(std::string_view item) const;

  std::string_view lineEnd_;
  bool utf8_;
  bool columns_;
  std::size_t column_ = 0;  // characters already on the current screen line
};

}  // namespace morvik
