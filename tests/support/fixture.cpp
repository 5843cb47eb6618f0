/*
 * Assembles the bytes of a game executable: an image, two lead records, the entries, a footer and
 * a trailer, in that order. Records and trailer are serialised through int32Bytes. Overridden
 * lengths are stored as given while the name and data stay whole, which lets a test build files
 * that contradict themselves.
 */
#include "fixture.h"

#include <algorithm>

namespace morvik::fixture {

Record entry(std::string name, std::string data) {
  name.push_back('\0');
  return Record{std::move(name), std::move(data), {}, {}};
}

std::string int32Bytes(int32_t value) {
  // Unsigned, so the shifts bring in zeros; -1 becomes four FF bytes, and 0x80 becomes 80 00 00
  // 00.
  auto bits = static_cast<uint32_t>(value);
  std::string bytes(4, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return bytes;
}

std::string executableImage() {
  // A DOS stub in front of a PE header, padded the way linkers pad sections.
  std::string image(512, '\0');
  image.replace(0, 2, "MZ");
  // The field at 0x3C holds the offset of the PE signature, so it must match the place where "PE"
  // is put below. Every replacement is as long as what it replaces, which keeps the image at 512
  // bytes.
  image.replace(0x3C, 4, int32Bytes(0x80));
  image.replace(0x40, 39, "This program cannot be run in DOS mode.");
  image.replace(0x80, 4, std::string("PE\0\0", 4));
  image.replace(0x200 - 8, 8, std::string(".text\0\0\0", 8));
  return image;
}

std::string everyByte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (int i = 255; i >= 0; --i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

std::string recordBytes(const Record& record) {
  return int32Bytes(record.nameLength.value_or(static_cast<int32_t>(record.name.size()))) +
         record.name +
         int32Bytes(record.dataLength.value_or(static_cast<int32_t>(record.data.size()))) +
         record.data;
}

std::string Executable::bytes() const {
  std::string out = image + recordBytes(lead1) + recordBytes(lead2);
  for (const Record& record : entries) out += recordBytes(record);
  out += footer;
  out += int32Bytes(trailer.value_or(dataStart()));
  // Cut last, so the trailer may be lost too; the min keeps resize from lengthening the file with
  // zeros.
  if (cutTo) out.resize(std::min(*cutTo, out.size()));
  return out;
}

Executable sampleGame() {
  // A 2 x 2 pixel, 24-bit bitmap.
  std::string bitmap = "BM";
  // The sizes must agree: 14 + 40 header bytes put the pixels at 54, and two rows of 6 bytes, each
  // padded to 8, make 70.
  bitmap += int32Bytes(70) + int32Bytes(0) + int32Bytes(54);
  bitmap += int32Bytes(40) + int32Bytes(2) + int32Bytes(2);
  bitmap += std::string("\x01\x00\x18\x00", 4) + int32Bytes(0) + int32Bytes(16);
  bitmap += int32Bytes(2835) + int32Bytes(2835) + int32Bytes(0) + int32Bytes(0);
  bitmap += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
  bitmap += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);

  // Eight samples of 8-bit mono sound.
  std::string samples("\x80\xA0\xC0\xA0\x80\x60\x40\x60", 8);
  // 36 counts the header bytes after this size field, and 8 the samples.
  std::string wave = "RIFF" + int32Bytes(36 + 8) + "WAVEfmt " + int32Bytes(16);
  wave += std::string("\x01\x00\x01\x00", 4) + int32Bytes(11025) + int32Bytes(11025);
  wave += std::string("\x01\x00\x08\x00", 4) + "data" + int32Bytes(8) + samples;

  Executable game;
  game.entries = {
      entry("media\\title.bmp", bitmap),
      entry("media\\sounds\\click.wav", wave),
      entry("saves\\scores.dat", ""),
      entry("scripts\\level one.dba", "rem Level one\r\nsync on\r\nsync rate 30\r\n"),
      entry("readme.txt", "MYGAME\r\nArrow keys move, space fires.\r\n"),
  };
  return game;
}

std::string numbered(std::string_view prefix, int64_t n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

}  // namespace morvik::fixture
