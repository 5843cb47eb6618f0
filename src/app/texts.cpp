#include "app/texts.h"

#include <cstdio>
#include <string>

#include "archive/report_format.h"

namespace morvik {

std::string visibleName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool c1 = c == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (c1) ++i;
    shown += c < 32 || c == 127 || c1 ? '?' : name[i];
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
  return "Unprintable error";
}

void reportFailure(Console& console, const Failure& failure, bool waitForKey) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(failure.site),
                static_cast<unsigned>(failure.detail));
  console.endLine();
  console.put(messageFor(failure.number));
  console.put(" in line 0 of module MORVIK   at address ");
  console.line(address);
  if (waitForKey && console.device().isInteractive()) {
    console.endLine();
    console.put("Hit any key to return to system");
    console.device().awaitKey();
    console.endLine();
  }
}

}  // namespace morvik
