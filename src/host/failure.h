#pragma once

#include <cstdint>
#include <exception>

namespace morvik {

/// The numbers of the failure report's error table. The messages are console texts and live in
/// the app layer; the host maps its own error codes onto these numbers.
enum class ErrorNumber : int16_t {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

/// The step that failed, shown as the first half of the failure report's address.
enum class Site : uint16_t {
  Start = 0x0001,
  InputOpen = 0x0101,
  InputRead = 0x0102,
  InputSeek = 0x0103,
  InputChanged = 0x0104,  // the input's length or bytes changed while the run read it
  NameText = 0x0201,
  CommandLine = 0x0301,
  Interpreter = 0x0302,
  TempOpen = 0x0401,
  TempWrite = 0x0402,
  TempClose = 0x0403,
  TempDelete = 0x0404,
  OutputDirectory = 0x0405,
  TempMove = 0x0406,
  TreeRead = 0x0501,     // listing, opening or reading a file of a source tree
  TreeChanged = 0x0502,  // a file of a source tree changed while the run read it
};

/// An unforeseen failure: raised once where it is found, reported once by the driver for the
/// input it ended, which goes on to the next input in option mode. `detail` is the host's own error code, or 0; it is the second half of the address.
struct Failure : std::exception {
  Failure(ErrorNumber number, Site site, uint16_t detail = 0)
      : number(number), site(site), detail(detail) {}
  const char* what() const noexcept override { return "morvik: unforeseen failure"; }

  ErrorNumber number;
  Site site;
  uint16_t detail;
};

}  // namespace morvik
