/*
 * Builds each DOS command line as plain text and hands a finished line to the interpreter, with
 * its length checked just before it runs, not while it is built.
 */
#include "output/command_lines.h"

#include "host/failure.h"

namespace morvik {
namespace {

constexpr char kQuote = '"';

std::string quoted(std::string_view name) {
  std::string text(1, kQuote);
  text += name;
  text += kQuote;
  return text;
}

}  // namespace

std::string makeDirectoryLine(std::string_view name) {
  // DOS finds the nul device in every directory that exists, so for SUB the line tests "SUB\nul".
  std::string nul(name);
  nul += "\\nul";
  return "if not exist " + quoted(nul) + " md " + quoted(name);
}

std::string changeDirectoryLine(std::string_view name) { return "cd " + quoted(name); }

std::string enterOutputLine(std::string_view outputDir) { return "cd " + std::string(outputDir); }

std::string parentLine() { return "cd .."; }

std::string copyLine(std::string_view source, std::string_view target) {
  return "copy/b " + std::string(source) + " " + quoted(target) + ">nul";
}

bool runLine(OutputTree& out, const std::string& line) {
  // The limit is inclusive: 124 bytes still run, 125 throw before the interpreter sees the line.
  if (line.size() > kLongestCommandLine) {
    throw Failure(ErrorNumber::IllegalFunctionCall, Site::CommandLine);
  }
  return out.interpreter.runCommand(line);
}

}  // namespace morvik
