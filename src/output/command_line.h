#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvik {

/// A name as a command line holds it: the host's text, and the bytes it took as stored, which
/// is what the DOS command interpreter's limit counts. A name of the program's own (the output
/// directory, a temp name) takes as many bytes as its text.
struct LineName {
  LineName(std::string_view text) : text(text), storedLength(text.size()) {}  // NOLINT
  LineName(const std::string& text) : LineName(std::string_view(text)) {}     // NOLINT
  LineName(const char* text) : LineName(std::string_view(text)) {}            // NOLINT
  LineName(std::string_view text, std::size_t storedLength)
      : text(text), storedLength(storedLength) {}

  std::string_view text;
  std::size_t storedLength;
};

/// One of the five command lines the program issues, as a value: the output side builds it,
/// the limit measures it, the interpreter carries it out, and tests read its text.
struct CommandLine {
  enum class Kind {
    MakeDirectory,    // if not exist "X\nul" md "X"   make X unless a directory X exists
    ChangeDirectory,  // cd "X"                        enter X
    EnterOutput,      // cd X                          enter the output directory X
    Parent,           // cd ..                         go back up
    Copy,             // copy/b S "X">nul              give X exactly the bytes of S, used up
  };

  Kind kind;
  std::string name;    // the directory, or the copy's target
  std::string source;  // the copy's source
  std::size_t storedNameLength = 0;

  /// The line as the DOS command interpreter reads it. Every name stands between double
  /// quotes, but for the output directory in the enter-output line, which takes the whole rest
  /// of its line.
  std::string text() const;
  /// The length of the text with the name counted in its stored bytes.
  std::size_t length() const;
};

CommandLine makeDirectoryLine(LineName name);
CommandLine changeDirectoryLine(LineName name);
CommandLine enterOutputLine(LineName outputDir);
CommandLine parentLine();
CommandLine copyLine(std::string_view source, LineName target);

}  // namespace morvik
