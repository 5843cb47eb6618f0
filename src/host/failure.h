#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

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

/// Why a step failed, where the host's error number does not say it: what stands at the path
/// is not what the step needs.
enum class Cause : uint8_t {
  Host,            // the host's error number says it (`detail`), or the error number's message
  NotRegularFile,  // a device, a named pipe, a socket, or a directory where a file is written
  IsDirectory,     // a directory where a file is read
};

/// The entry record a failure happened in.
struct FailedEntry {
  int64_t index = 0;  // its place among the file's entry records, from 0
  std::string name;   // its name as the host spells it
};

/// An unforeseen failure: raised once where it is found, reported once by the driver for the
/// input it ended, which goes on to the next input in option mode. `detail` is the host's own
/// error code, or 0; it is the second half of the address. The path and the entry are filled
/// in on the way out by the first layer that knows them (see concerns and within).
struct Failure : std::exception {
  Failure(ErrorNumber number, Site site, uint16_t detail = 0)
      : number(number), site(site), detail(detail) {}
  Failure(ErrorNumber number, Site site, Cause cause) : number(number), site(site), cause(cause) {}
  const char* what() const noexcept override { return "morvik: unforeseen failure"; }

  /// Names the path the failure concerns, as the user names it, unless a step nearer to it
  /// has named one already.
  Failure& concerns(std::string_view what) {
    if (path.empty()) path = what;
    return *this;
  }
  /// Names the entry record the failure happened in, unless it is named already.
  Failure& within(int64_t index, std::string_view name) {
    if (!entry) entry = FailedEntry{index, std::string(name)};
    return *this;
  }

  ErrorNumber number;
  Site site;
  uint16_t detail = 0;
  Cause cause = Cause::Host;
  std::string path;                  // empty until a step names it
  std::optional<FailedEntry> entry;  // none outside an entry record
};

/// Whether a step of reading the input failed, rather than one of what the run makes of it.
constexpr bool ofInput(Site site) {
  switch (site) {
    case Site::Start:
    case Site::InputOpen:
    case Site::InputRead:
    case Site::InputSeek:
    case Site::InputChanged:
    case Site::NameText: return true;
    default: return false;
  }
}

}  // namespace morvik
