#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace morvik {

/// Standard output cannot take the report (a full disk; a pipe whose reader has gone, where
/// the run ignores SIGPIPE): the run ends with one line on standard error naming `cause`. A
/// pipe whose reader has gone ends a Windows run at once and quietly instead, as SIGPIPE ends
/// a POSIX one (see win32/closed_pipe.h).
struct ReportLost : std::exception {
  explicit ReportLost(std::string cause) : cause(std::move(cause)) {}
  const char* what() const noexcept override { return cause.c_str(); }
  std::string cause;
};

/// How the text of a run is spelt: in the host's own code page (names kept as stored, and
/// what the user typed), or as UTF-8 (names decoded from a code page the user chose, among
/// which what the user typed may stand in the host's code page).
enum class TextSpelling { HostCodePage, Utf8 };

/// Standard output and the keyboard, as the host gives them.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  /// The text written from now on, to standard output and to standard error, is spelt
  /// `spelling`; it is the host's own code page until told otherwise. A console that shows
  /// characters rather than bytes (Windows') reads them so; bytes to a file or a pipe, and to
  /// a POSIX terminal, stay as they are.
  virtual void spellText(TextSpelling spelling) { static_cast<void>(spelling); }
  /// Writes the bytes to standard output: unchanged to a file or a pipe, as the characters they
  /// spell to a console that shows characters (see spellText). Throws ReportLost when it
  /// cannot.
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
  /// True when standard error is a terminal that can show a status line, and standard output
  /// is not one, whose lines would run into it.
  virtual bool canShowStatus() = 0;
  /// Shows `line` on standard error in place of the status line shown before; an empty one
  /// erases it. A signal that ends the run (SIGINT, SIGTERM, SIGHUP; on Windows the console's
  /// Ctrl+C, Ctrl+Break or close) erases the line shown before the run ends. Only where
  /// canShowStatus.
  virtual void showStatus(std::string_view line) = 0;
  /// Pauses briefly, discards typed-ahead keys and waits for one key press without echo: the
  /// character it gives, or 0 for a key that gives none or when no key can be read.
  virtual char awaitKey() = 0;
  /// How many processes share the console window that the program was started in, itself
  /// included: 1 when the window is its own and closes as the run ends (Windows, started from
  /// Explorer), more when a prompt shares it. 0 where there is no such window: a console
  /// without one, none at all, and every POSIX terminal, which belongs to whoever opened it.
  virtual unsigned consoleProcesses() = 0;
};

}  // namespace morvik
