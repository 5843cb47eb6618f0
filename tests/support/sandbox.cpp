/*
 * Gives a test its own directory tree on the real disk, and builds the data and report texts it
 * compares against. A Sandbox makes a root with a work directory inside, write fills the latter,
 * and tree captures the whole root as a map that can be compared before and after a run. The
 * destructor removes everything, and reports a test failure if it cannot.
 */
#include "sandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "app/report_format.h"
#include "app/texts.h"
#include "host/host.h"
#include "names/temp_name.h"

namespace morvik::sandbox {

std::string readFile(const fs::path& path) {
  // A file that cannot be opened reads as "", the same as an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Outcome notStarted(std::string why) {
  Outcome outcome;
  outcome.unstarted = std::move(why);
  return outcome;
}

Background::Background(Background&& other) noexcept
    : pid(other.pid),
      output(other.output),
      terminal(other.terminal),
      unstarted(std::move(other.unstarted)) {
  // The source is left with -1 in all three, so the two objects do not both hold the same process
  // and descriptors.
  other.pid = -1;
  other.output = -1;
  other.terminal = -1;
}

namespace {

// Gives the owner back the right to list, enter and change `dir` and every directory below it,
// which a test may have taken away.
void openUp(const fs::path& dir) {
  std::error_code ignored;
  // The rights come first, since the directory cannot be listed without them. Symbolic links are
  // not descended into, so nothing outside the tree is changed.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::directory_iterator it(dir, ignored), end; it != end; it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) openUp(it->path());
  }
}

}  // namespace

Sandbox::Sandbox() {
  std::random_device random;
  for (;;) {
    root_ = fs::temp_directory_path() / ("morvik-e2e-" + std::to_string(random()));
    // False means that the directory already exists, so another number is tried; other errors
    // throw.
    if (fs::create_directory(root_)) break;
  }
  fs::create_directory(work());
}

Sandbox::~Sandbox() {
  std::error_code failed;
  fs::remove_all(root_, failed);
  if (failed) {
    openUp(root_);
    failed.clear();
    fs::remove_all(root_, failed);
  }
  // What a test leaves behind would pile up run after run.
  if (failed) ADD_FAILURE() << "the sandbox " << root_.string() << " stays: " << failed.message();
}

void Sandbox::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(work() / name, std::ios::binary) << bytes;
}

Tree treeOf(const fs::path& dir, const fs::path& except) {
  Tree found;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    if (!except.empty() && it->path() == except) {
      // Without this the excluded directory itself would be left out but its contents still
      // listed.
      it.disable_recursion_pending();
      continue;
    }
    std::string path = it->path().lexically_relative(dir).generic_string();
    // Tested first because is_directory and is_regular_file follow links. The suffix keeps kinds
    // apart: "@" for a link, "/" for a directory, "|" for anything else.
    if (it->is_symlink()) {
      found[path + "@"] = fs::read_symlink(it->path()).generic_string();
    } else if (it->is_directory()) {
      found[path + "/"] = "";
    } else if (it->is_regular_file()) {
      found[path] = readFile(it->path());
    } else {
      found[path + "|"] = "";
    }
  }
  return found;
}

Tree Sandbox::tree(const fs::path& except) const { return treeOf(root_, except); }

std::optional<fs::path> tempBeside(const fs::path& file) {
  std::error_code none;
  const std::string leaf = file.filename().string();
  for (fs::directory_iterator at(file.parent_path(), none), end; !none && at != end;
       at.increment(none)) {
    const std::string name = at->path().filename().string();
    // For "game.exe" the name must start with ".game.exe.morvik-", so temp files of its neighbours
    // are passed over.
    if (isTempNameBeside(name) && name.starts_with("." + leaf + ".morvik-")) return at->path();
  }
  return std::nullopt;
}

std::string testName(std::string_view what) {
  // Drops everything but letters and digits and capitalises what follows a gap: "cut short-file"
  // gives "CutShortFile". Texts that differ only in punctuation get the same name.
  std::string name;
  bool upper = true;
  for (char ch : what) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 131 alone would repeat every 251 bytes; the slowly growing second term shifts the pattern,
  // so that misplaced blocks show up. The first bytes are 0, 131 and 11.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) % 251);
  return bytes;
}

std::string hostLines(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      out += kBuiltForTraits.lineEnd;
      // Steps over the "\n" of the pair; a lone "\r" or "\n" is copied unchanged.
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

std::string report(std::initializer_list<std::string> lines) {
  std::string text = std::string(kTitleLine) + "\r\n" + std::string(kRuleLine) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string summary(std::string_view start, std::string_view bytes, std::string_view files) {
  // Ends without a line break, because report adds one after each line it is given.
  return std::string(kRuleLine) + "\r\n " + std::string(start) + "h - data starting address\r\n" +
         std::string(bytes) + " bytes\r\n" + std::string(files) + " files";
}

}  // namespace morvik::sandbox
