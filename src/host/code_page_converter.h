#pragma once

#include <memory>
#include <string_view>

#include "names/code_page_decoder.h"

namespace morvik {

/// The host's converter for Windows code page 1250, 1251, 1252, 932 or 65001 (UTF-8), opened
/// once for many names; null when the host has none for it.
std::unique_ptr<CodePageDecoder> openCodePageDecoder(unsigned codePage);

/// The charset of stored names when none is asked for: the one that gives this host's names.
extern const std::string_view kDefaultCharset;

/// The code page of this host's own names when no charset is asked for, in which stored names
/// are then read: Windows-1252 on POSIX (decoded to UTF-8), the system's ANSI code page on
/// Windows (kept as bytes, which its calls read in it).
unsigned hostCodePage();

}  // namespace morvik
