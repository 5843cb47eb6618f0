#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace morvik {

/// Standard output cannot take the report (a full disk, a closed pipe): the run ends with
/// one line on standard error naming `cause`.
struct ReportLost : std::exception {
  explicit ReportLost(std::string cause) : cause(std::move(cause)) {}
  const char* what() const noexcept override { return cause.c_str(); }
  std::string cause;
};

/// Standard output and the keyboard, as the host gives them.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  /// Writes the bytes unchanged to standard output. Throws ReportLost when it cannot.
  virtual void write(std::string_view bytes) = 0;
  /// Writes everything still buffered. Throws ReportLost when it cannot.
  virtual void flush() = 0;
  /// Writes the bytes after everything buffered, as one piece: at once, in one write where
  /// the host allows, and whole, since a signal that ends the run waits for it. For lines that
  /// a reader takes as they come (JSON Lines). Throws ReportLost when it cannot.
  virtual void writeWhole(std::string_view bytes) = 0;
  /// Writes one line, for the user rather than the report, to standard error.
  virtual void complain(std::string_view line) = 0;
  /// True when standard input and standard output are both a terminal.
  virtual bool isInteractive() = 0;
  /// Pauses briefly, discards typed-ahead keys and waits for one key press without echo.
  virtual void awaitKey() = 0;
};

/// The 80-column console of the report: lines end in CR LF, and an item written behind other
/// text that does not fit into the rest of the line starts the next line.
class Console {
 public:
  static constexpr std::size_t kWidth = 80;

  /// Lines end in `lineEnd`: CR LF for the report as DOS wrote it. With `utf8`, texts are
  /// UTF-8 and their width is counted in characters, else in bytes.
  explicit Console(ConsoleDevice& device, std::string_view lineEnd = "\r\n", bool utf8 = false)
      : device_(device), lineEnd_(lineEnd), utf8_(utf8) {}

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
  std::size_t column_ = 0;  // characters already on the current screen line
};

/// Writes to standard output through the C library, keys through the terminal.
ConsoleDevice& hostConsole();

}  // namespace morvik
