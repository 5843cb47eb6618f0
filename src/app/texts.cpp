/*
 * Writes the fixed texts that a run shows on the console: banner, usage, refusals and the failure
 * report. Names handed in go through visibleName before they are printed. reportFailure builds its
 * message line from messageFor and failureAddress, and may then wait for a key.
 */
#include "app/texts.h"

#include <cstdio>
#include <string>

#include "app/report_format.h"
#include "names/utf8.h"

namespace morvik {

std::string visibleName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Character c = utf8At(name, at);
    // A C1 control takes two bytes in UTF-8, so U+009B, stored as C2 9B, is caught here and
    // becomes one "?", not two.
    const bool c1 = c.length == 2 && c.codePoint >= 0x80 && c.codePoint <= 0x9F;
    const bool control = c.length == 1 && (c.codePoint < 32 || c.codePoint == 127);
    if (c1 || control) {
      shown += '?';
    } else {
      shown += name.substr(at, c.length);
    }
    // Steps by whole characters; a length of 0 would keep the loop on the same byte for ever.
    at += c.length;
  }
  return shown;
}

void printBanner(Console& console) {
  console.line(kTitleLine);
  console.line(kRuleLine);
}

void printUsage(Console& console) {
  console.line("Usage:");
  console.line("MORVIK filename.exe");
  console.line("filename.exe must be created by DarkBasic classic");
}

void reportDriveOrPath(Console& console, std::string_view givenName) {
  console.line("Do not use drive letter or path in file name:");
  console.line(visibleName(givenName));
}

void reportNotFound(Console& console, std::string_view name) {
  console.put(visibleName(name));
  console.line(" - file not found");
}

void reportRejected(Console& console, std::string_view name) {
  console.put(visibleName(name));
  console.line(" - not created by DarkBasic");
}

// The texts are literals, so the returned view stays valid for the whole run.
std::string_view messageFor(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::IllegalFunctionCall: return "Illegal function call";
    case ErrorNumber::OutOfMemory: return "Out of memory";
    case ErrorNumber::OutOfStringSpace: return "Out of string space";
    case ErrorNumber::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorNumber::FileNotFound: return "File not found";
    case ErrorNumber::FileAlreadyOpen: return "File already open";
    case ErrorNumber::DeviceIoError: return "Device I/O error";
    case ErrorNumber::DiskFull: return "Disk full";
    case ErrorNumber::BadRecordNumber: return "Bad record number";
    case ErrorNumber::BadFileName: return "Bad file name";
    case ErrorNumber::TooManyFiles: return "Too many files";
    case ErrorNumber::PermissionDenied: return "Permission denied";
    case ErrorNumber::PathFileAccessError: return "Path/File access error";
    case ErrorNumber::PathNotFound: return "Path not found";
  }
  // Reached by a number that the switch does not list; with no default there, compilers can warn
  // about an enumerator left out.
  return "Unprintable error";
}

std::string failureAddress(const Failure& failure) {
  // Beside the step, the host's error code; a cause that the host gave no code for has a
  // number of its own that no host code takes.
  unsigned detail = failure.detail;
  if (failure.cause == Cause::NotRegularFile) detail = 0xFFFF;
  if (failure.cause == Cause::IsDirectory) detail = 0xFFFE;
  // Four digits, a colon, four digits and the closing zero fill the ten bytes exactly: site 0x0402
  // with detail 28 gives "0402:001C".
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(failure.site), detail);
  return address;
}

void reportFailure(Console& console, const Failure& failure, bool waitForKey) {
  console.endLine();
  console.put(messageFor(failure.number));
  console.put(" in line 0 of module MORVIK   at address ");
  console.line(failureAddress(failure));
  // On a console that is not interactive the report ends here, since a wait could hold up a run
  // that nobody attends.
  if (waitForKey && console.device().isInteractive()) {
    console.endLine();
    console.put("Hit any key to return to system");
    console.device().awaitKey();
    console.endLine();
  }
}

}  // namespace morvik
