#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "names/name_limits.h"

namespace morvik {

/// The rules of a host's names and lines that the program follows in what it makes and
/// writes. They are plain values: the rules of either system can be followed on the other, so
/// that a test on Linux can run with Windows' rules where a rule is the program's own.
struct HostTraits {
  /// What separates the parts of a path: "/", or "\\" on Windows.
  char separator;
  /// Whether file names that differ only in letter case are one name: true on Windows; on
  /// POSIX each file system decides, and most keep them apart.
  bool ignoresCase;
  /// Whether the dots and blanks at the end of a name given to make are dropped, as Windows
  /// drops them: "title." is made as "title".
  bool trimsNames;
  /// The line end of text meant for the host's tools (option mode): "\n", or CR LF on Windows.
  std::string_view lineEnd;
  /// How long a name may be.
  NameLimits limits;
};

/// The rules of Linux, macOS and the BSDs: a part of a name may be NAME_MAX (255) bytes long,
/// and a path any length, since each directory is reached from its parent.
inline constexpr HostTraits kPosixTraits{
    '/', false, false, "\n", {255, std::numeric_limits<std::size_t>::max(), false}};

/// The rules of Windows: a part of a name may be 255 UTF-16 units long, and a path 32,767 less
/// the `\\?\UNC\` that reaches a long one.
inline constexpr HostTraits kWindowsTraits{'\\', true, true, "\r\n", {255, 32767 - 8, true}};

/// The rules of the system this program is built for, for what is not asked of a host: the
/// tests that check the built program against them.
#ifdef _WIN32
inline constexpr const HostTraits& kBuiltForTraits = kWindowsTraits;
#else
inline constexpr const HostTraits& kBuiltForTraits = kPosixTraits;
#endif

}  // namespace morvik
