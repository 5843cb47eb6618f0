// The code pages of the WebAssembly build. Its iconv (musl's) reads Windows-1255 and
// Windows-1258 without composing a letter and the combining mark after it into one character,
// as the native build's glibc does, and writes none of the East Asian code pages nor CP874:
// those would give other names than the native program, so this build has no converter for
// them, and says so.

#include "host/code_page_converter.h"

namespace morvik {

// name_codec_posix.cpp, compiled under this name for this build.
std::unique_ptr<CodePageDecoder> openIconvDecoder(unsigned codePage);

std::unique_ptr<CodePageDecoder> openCodePageDecoder(unsigned codePage) {
  switch (codePage) {
    case 874: case 932: case 936: case 949: case 950: case 1255: case 1258:
      return nullptr;
    default:
      return openIconvDecoder(codePage);
  }
}

}  // namespace morvik
