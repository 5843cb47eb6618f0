/*
 * Picks the codec for a charset name: codePageOf turns the name into a number, and page 0 goes to
 * makeNameCodec without a decoder.
 */
#include "host/code_page_converter.h"
#include "host/host.h"

namespace morvik {

std::unique_ptr<NameCodec> nameCodecFor(std::string_view charset) {
  std::optional<unsigned> codePage = codePageOf(charset);
  if (!codePage) return nullptr;
  return makeNameCodec(*codePage, *codePage == 0 ? nullptr : openCodePageDecoder(*codePage));
}

std::unique_ptr<NameCodec> defaultNameCodec() { return nameCodecFor(kDefaultCharset); }

std::string defaultCharsetName() { return charsetName(hostCodePage()); }

std::unique_ptr<NameCodec> hostTextCodec() {
  // An empty optional also compares unequal to 0, so an unrecognised default gives null as well.
  if (codePageOf(kDefaultCharset) != 0u) return nullptr;
  const unsigned codePage = hostCodePage();
  return makeNameCodec(codePage, openCodePageDecoder(codePage));
}

}  // namespace morvik
