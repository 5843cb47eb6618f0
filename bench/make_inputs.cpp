// Writes the inputs of bench/run: executables whose appended files are too large to build in
// memory, and the same files as a plain tree for the reference tools.
//
//   make_inputs one  GAME.EXE PAYLOAD SIZE        one entry big.bin of SIZE bytes; PAYLOAD gets
//                                                 the same bytes as a plain file
//   make_inputs edit GAME.EXE SIZE                a small entry readme.txt, then big.bin of
//                                                 SIZE bytes as `one` writes it: a game with
//                                                 one small file to change
//   make_inputs tree GAME.EXE DIR COUNT FOLDERS   COUNT files of 100 B to 8 KiB in FOLDERS
//                                                 folders, written below DIR and into GAME.EXE
//   make_inputs list GAME.EXE COUNT SIZE          COUNT entries of SIZE bytes each, with the
//                                                 same names for every SIZE
//   make_inputs temps GAME.EXE COUNT              tmp1.tmp to tmpCOUNT.tmp, then COUNT entries
//                                                 named tmp.tmp: the names a replacement's temp
//                                                 file would take
//   make_inputs plain GAME.EXE COUNT              COUNT entries of distinct 8.3 names, each
//                                                 with the bytes of a `temps` entry
//   make_inputs dirs GAME.EXE COUNT SPREAD        COUNT empty entries, each in a directory of
//                                                 its own with SPREAD 1, all in one with 0; the
//                                                 names are equally long either way
//   make_inputs deep GAME.EXE COUNT DEPTH         COUNT files of a few bytes, f0.txt on, all in
//                                                 one directory a\a\...\a of DEPTH parts
//   make_inputs robin GAME.EXE COUNT FOLDERS DEPTH
//                                                 COUNT files of a few bytes dealt in turn to
//                                                 FOLDERS folders (26 at most), each its own
//                                                 letter, from a, as DEPTH nested parts
//   make_inputs flood GAME.EXE COUNT BITS         COUNT files of a few bytes in one directory,
//                                                 named FLOODNAM and 8 capitals or digits,
//                                                 each name's std::hash (folded to 32 bits as
//                                                 the tables of names once did) ending in BITS
//                                                 zero bits: names that fall into one slot of
//                                                 a table hashed so; with BITS 0, names of
//                                                 the same shape at random
//   make_inputs long GAME.EXE COUNT LENGTH        COUNT files of a few bytes in one directory,
//                                                 each named LENGTH bytes 0x80 (a euro sign of
//                                                 3 bytes in UTF-8 each) and 6 digits
//   make_inputs chain DIR DEPTH                   a file n.txt of a few bytes at the bottom of
//                                                 DEPTH nested directories b below DIR (made
//                                                 where missing): a new file for a repack, too
//                                                 deep for one path of the host
//   make_inputs bunch DIR DEPTH LENGTH COUNT     COUNT files n0.txt on, of 3 bytes each, at the
//                                                 bottom of DEPTH nested directories below DIR
//                                                 (made where missing), each named by LENGTH
//                                                 letters c: new files for a repack, each of a
//                                                 long path, all in one directory
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using morvik::fixture::Executable;
using morvik::fixture::Record;

// The next number of a fixed pseudo-random sequence, the same on every run.
uint64_t next(uint64_t& seed) {
  seed = seed * 6364136223846793005u + 1442695040888963407u;
  return seed;
}

// Bytes that no file system or disk can squeeze.
std::string noise(std::size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(next(seed) >> 56);
  return bytes;
}

/// Streams an executable with appended data, one entry at a time.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const fs::path& path) : out_(path, std::ios::binary) {
    out_ << exe_.image << recordBytes(exe_.lead1) << recordBytes(exe_.lead2);
  }
  /// Writes the entry's record; its `size` data bytes follow through `data`.
  void entry(const std::string& name, int64_t size) {
    Record header{name + '\0', "", {}, static_cast<int32_t>(size)};
    out_ << recordBytes(header);
  }
  void data(const std::string& bytes) { out_ << bytes; }
  bool finish() {
    out_ << exe_.footer << morvik::fixture::int32Bytes(exe_.dataStart());
    out_.close();
    return !out_.fail();
  }

 private:
  Executable exe_;
  std::ofstream out_;
};

constexpr std::size_t kBlock = 1 << 20;

// The entry big.bin of `size` bytes; `plain`, when given, gets the same bytes.
void bigEntry(ArchiveWriter& archive, int64_t size, std::ofstream* plain) {
  const std::string block = noise(kBlock, 1);
  archive.entry("big.bin", size);
  for (int64_t left = size; left > 0; left -= static_cast<int64_t>(kBlock)) {
    std::string part = block.substr(0, static_cast<std::size_t>(std::min<int64_t>(left, kBlock)));
    archive.data(part);
    if (plain != nullptr) *plain << part;
  }
}

bool one(const fs::path& game, const fs::path& payload, int64_t size) {
  ArchiveWriter archive(game);
  std::ofstream plain(payload, std::ios::binary);
  bigEntry(archive, size, &plain);
  plain.close();
  return archive.finish() && !plain.fail();
}

constexpr std::size_t kFewBytes = 16;

bool edit(const fs::path& game, int64_t size) {
  const std::string readme = noise(kFewBytes, 17);
  ArchiveWriter archive(game);
  archive.entry("readme.txt", kFewBytes);
  archive.data(readme);
  bigEntry(archive, size, nullptr);
  return archive.finish();
}

bool tree(const fs::path& game, const fs::path& dir, int count, int folders) {
  ArchiveWriter archive(game);
  uint64_t seed = 7;
  for (int i = 0; i < count; ++i) {
    std::string folder = "folder" + std::to_string(i % folders);
    std::string file = "file" + std::to_string(i) + ".dat";
    std::size_t size = 100 + static_cast<std::size_t>((next(seed) >> 33) % (8192 - 100 + 1));
    std::string bytes = noise(size, seed);
    fs::create_directories(dir / folder);
    std::ofstream(dir / folder / file, std::ios::binary) << bytes;
    archive.entry(folder + "\\" + file, static_cast<int64_t>(bytes.size()));
    archive.data(bytes);
  }
  return archive.finish();
}

bool list(const fs::path& game, int count, int64_t size) {
  const std::string bytes = noise(static_cast<std::size_t>(size), 3);
  ArchiveWriter archive(game);
  for (int i = 0; i < count; ++i) {
    archive.entry("folder" + std::to_string(i % 50) + "\\file" + std::to_string(i) + ".dat", size);
    archive.data(bytes);
  }
  return archive.finish();
}

constexpr int64_t kNamedSize = 100;

bool temps(const fs::path& game, int count) {
  const std::string bytes = noise(kNamedSize, 5);
  ArchiveWriter archive(game);
  for (int i = 1; i <= count; ++i) {
    archive.entry("tmp" + std::to_string(i) + ".tmp", kNamedSize);
    archive.data(bytes);
  }
  for (int i = 0; i < count; ++i) {
    archive.entry("tmp.tmp", kNamedSize);
    archive.data(bytes);
  }
  return archive.finish();
}

bool plain(const fs::path& game, int count) {
  const std::string bytes = noise(kNamedSize, 5);
  ArchiveWriter archive(game);
  for (int i = 1; i <= count; ++i) {
    archive.entry("dat" + std::to_string(i) + ".dat", kNamedSize);
    archive.data(bytes);
  }
  return archive.finish();
}

bool dirs(const fs::path& game, int count, bool spread) {
  ArchiveWriter archive(game);
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 7 - std::min<std::size_t>(number.size(), 7), '0');
    archive.entry(spread ? "d" + number + "\\f" : "d\\f" + number, 0);
  }
  return archive.finish();
}

// DEPTH parts of the same one-letter name, joined as stored names join them.
std::string nested(char letter, int depth) {
  std::string path;
  for (int i = 0; i < depth; ++i) {
    if (i > 0) path += '\\';
    path += letter;
  }
  return path;
}

bool deep(const fs::path& game, int count, int depth) {
  const std::string bytes = noise(kFewBytes, 11);
  const std::string dir = nested('a', depth);
  ArchiveWriter archive(game);
  for (int i = 0; i < count; ++i) {
    archive.entry(dir + "\\f" + std::to_string(i) + ".txt", kFewBytes);
    archive.data(bytes);
  }
  return archive.finish();
}

bool robin(const fs::path& game, int count, int folders, int depth) {
  if (folders < 1 || folders > 26) return false;
  const std::string bytes = noise(kFewBytes, 13);
  std::vector<std::string> dirs;
  for (int f = 0; f < folders; ++f) dirs.push_back(nested(static_cast<char>('a' + f), depth));
  ArchiveWriter archive(game);
  for (int i = 0; i < count; ++i) {
    archive.entry(dirs[i % folders] + "\\f" + std::to_string(i) + ".txt", kFewBytes);
    archive.data(bytes);
  }
  return archive.finish();
}

// Names that an unkeyed hash sends to one slot, found by trying names in turn on every core:
// thread t tries the names numbered t, t + threads, ... (random names when `bits` is 0), so
// that no two threads find one name.
std::vector<std::string> floodNames(int count, int bits) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  const unsigned threads = bits == 0 ? 1 : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::vector<std::string>> found(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    const std::size_t share = count / threads + (t < count % threads ? 1 : 0);
    workers.emplace_back([&found, t, threads, share, mask, bits] {
      std::string name = "FLOODNAM--------";
      for (uint64_t number = t; found[t].size() < share; number += threads) {
        // A random name: the number scrambled.
        uint64_t pick = bits == 0 ? number * 0x9E3779B97F4A7C15ull : number;
        for (int i = 0; i < 8; ++i, pick /= 36) name[15 - i] = kAlphabet[pick % 36];
        const uint64_t hash = std::hash<std::string_view>{}(name);
        if (((hash ^ (hash >> 32)) & mask) == 0) found[t].push_back(name);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::vector<std::string> names;
  for (auto& some : found) names.insert(names.end(), some.begin(), some.end());
  return names;
}

bool flood(const fs::path& game, int count, int bits) {
  const std::string bytes = noise(kFewBytes, 23);
  ArchiveWriter archive(game);
  for (const std::string& name : floodNames(count, bits)) {
    archive.entry(name, kFewBytes);
    archive.data(bytes);
  }
  return archive.finish();
}

bool longNames(const fs::path& game, int count, int length) {
  const std::string bytes = noise(kFewBytes, 29);
  ArchiveWriter archive(game);
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 6 - std::min<std::size_t>(number.size(), 6), '0');
    archive.entry(std::string(static_cast<std::size_t>(length), '\x80') + number, kFewBytes);
    archive.data(bytes);
  }
  return archive.finish();
}

// Each directory is made and opened from the one above it, so that no path is longer than
// one part, and the one above is closed as soon as it is left.
bool chain(const fs::path& dir, int depth) {
  fs::create_directories(dir);
  int at = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth && at >= 0; ++i) {
    int below = -1;
    if (mkdirat(at, "b", 0777) == 0 || errno == EEXIST) {
      below = openat(at, "b", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    close(at);
    at = below;
  }
  if (at < 0) return false;
  const std::string bytes = noise(kFewBytes, 19);
  int file = openat(at, "n.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  close(at);
  if (file < 0) return false;
  bool whole = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(file) == 0 && whole;
}

// As `chain` does, each directory made and opened from the one above it.
bool bunch(const fs::path& dir, int depth, int length, int count) {
  const std::string part(static_cast<std::size_t>(length), 'c');
  fs::create_directories(dir);
  int at = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth && at >= 0; ++i) {
    int below = -1;
    if (mkdirat(at, part.c_str(), 0777) == 0 || errno == EEXIST) {
      below = openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    close(at);
    at = below;
  }
  if (at < 0) return false;
  bool whole = true;
  for (int i = 0; i < count && whole; ++i) {
    const std::string name = morvik::fixture::numbered("n", i) + ".txt";
    const int file = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    whole = file >= 0 && write(file, "new", 3) == 3;
    if (file >= 0 && close(file) != 0) whole = false;
  }
  close(at);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool ok = false;
  if (args.size() == 4 && args[0] == "one") {
    ok = one(args[1], args[2], std::stoll(args[3]));
  } else if (args.size() == 3 && args[0] == "edit") {
    ok = edit(args[1], std::stoll(args[2]));
  } else if (args.size() == 5 && args[0] == "tree") {
    ok = tree(args[1], args[2], std::stoi(args[3]), std::stoi(args[4]));
  } else if (args.size() == 4 && args[0] == "list") {
    ok = list(args[1], std::stoi(args[2]), std::stoll(args[3]));
  } else if (args.size() == 3 && args[0] == "temps") {
    ok = temps(args[1], std::stoi(args[2]));
  } else if (args.size() == 3 && args[0] == "plain") {
    ok = plain(args[1], std::stoi(args[2]));
  } else if (args.size() == 4 && args[0] == "dirs") {
    ok = dirs(args[1], std::stoi(args[2]), std::stoi(args[3]) != 0);
  } else if (args.size() == 4 && args[0] == "deep") {
    ok = deep(args[1], std::stoi(args[2]), std::stoi(args[3]));
  } else if (args.size() == 5 && args[0] == "robin") {
    ok = robin(args[1], std::stoi(args[2]), std::stoi(args[3]), std::stoi(args[4]));
  } else if (args.size() == 4 && args[0] == "flood") {
    ok = flood(args[1], std::stoi(args[2]), std::stoi(args[3]));
  } else if (args.size() == 4 && args[0] == "long") {
    ok = longNames(args[1], std::stoi(args[2]), std::stoi(args[3]));
  } else if (args.size() == 3 && args[0] == "chain") {
    ok = chain(args[1], std::stoi(args[2]));
  } else if (args.size() == 5 && args[0] == "bunch") {
    ok = bunch(args[1], std::stoi(args[2]), std::stoi(args[3]), std::stoi(args[4]));
  } else {
    std::cerr << "usage: make_inputs one GAME.EXE PAYLOAD SIZE | edit GAME.EXE SIZE | tree "
                 "GAME.EXE DIR COUNT FOLDERS | list GAME.EXE COUNT SIZE | temps GAME.EXE COUNT "
                 "| plain GAME.EXE COUNT | dirs GAME.EXE COUNT SPREAD | deep GAME.EXE COUNT "
                 "DEPTH | robin GAME.EXE COUNT FOLDERS DEPTH | flood GAME.EXE COUNT BITS | long "
                 "GAME.EXE COUNT LENGTH | chain DIR DEPTH | bunch DIR DEPTH LENGTH COUNT\n";
    return 2;
  }
  if (!ok) std::cerr << "make_inputs: could not write " << args[1] << "\n";
  return ok ? 0 : 1;
}
