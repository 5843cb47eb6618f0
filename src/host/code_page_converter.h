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

}  // namespace morvik
