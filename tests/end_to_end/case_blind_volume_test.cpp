// Extraction and repack on a volume that takes two names for one file, as FAT and exFAT do: a
// small exFAT image mounted through FUSE where the machine lets a test make one (root, a loop
// device, exfat-fuse and exfatprogs), and under Wine the Windows program's own file system,
// whose look-ups ignore letter case.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "fixture.h"
#include "sandbox.h"

namespace morvik {
namespace {

using fixture::entry;
using fixture::Executable;
using namespace sandbox;

/// Where the test's volume is, below the sandbox's work directory, and why there is none.
struct Volume {
  std::string dir;      // as the program is given it, from the work directory
  std::string reason;   // why no volume could be made; empty when there is one
  std::string unmount;  // the shell command that lets it go again
};

#ifdef _WIN32
Volume makeVolume(const Sandbox&) { return {"vol", {}, {}}; }
#else
/// Runs a shell command quietly; whether it succeeded.
bool shell(const std::string& command) {
  return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

Volume makeVolume(const Sandbox& box) {
  if (::geteuid() != 0) return {{}, "a loop device and a FUSE mount take root", {}};
  if (!shell("command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup")) {
    return {{}, "exfatprogs, exfat-fuse or losetup is not installed", {}};
  }
  const std::string image = (box.work() / "exfat.img").string();
  const std::string mount = (box.work() / "vol").string();
  fs::create_directory(mount);
  if (!shell("truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "'")) {
    return {{}, "mkfs.exfat could not make an image", {}};
  }
  const std::string device = (box.work() / "device").string();
  if (!shell("losetup -f --show '" + image + "' > '" + device + "'")) {
    return {{}, "no loop device could be had", {}};
  }
  std::string loop;
  std::ifstream(device) >> loop;
  // A loop device just set up may not take a mount at once: a second try, a moment later.
  const std::string mountIt = "mount.exfat-fuse '" + loop + "' '" + mount + "'";
  if (!shell(mountIt + " || { sleep 1 && " + mountIt + "; }")) {
    shell("losetup -d " + loop);
    return {{}, "the exFAT image could not be mounted through FUSE", {}};
  }
  return {"vol", {}, "umount '" + mount + "' && losetup -d " + loop};
}
#endif

/// Lets the volume go when the test ends, however it ends.
struct Unmount {
  std::string command;
  ~Unmount() {
#ifndef _WIN32
    if (!command.empty()) shell(command);
#endif
  }
};

TEST(CaseBlindVolume, NamesOfOneFileAreToldAtExtractionAndRepackGivesTheGameBack) {
  Sandbox box;
  const Volume volume = makeVolume(box);
  if (!volume.reason.empty()) GTEST_SKIP() << volume.reason;
  const Unmount unmount{volume.unmount};
  fs::create_directories(box.work() / volume.dir);

  Executable exe;
  exe.entries = {entry("readme.txt", "lower bytes"), entry("README.TXT", "UPPER BYTES!"),
                 entry("other.txt", "other")};
  const std::string game = exe.bytes();
  box.write("GAME.EXE", game);
  const std::string tree = volume.dir + "/out";

  // Both are written; the later one's bytes stand under the first one's name, told so.
  const Outcome extracted = box.run({"--output-dir", tree, "GAME.EXE"});
  EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
  EXPECT_NE(extracted.out.find("(replaces an earlier entry of the same name: readme.txt)"),
            std::string::npos)
      << extracted.out;
  // The file as the volume lists it: kept under the first name or renamed to the last, as the
  // file system has it. It is read and edited under that name, as a user would, since a file
  // system through FUSE may cache each name's view of it apart.
  std::vector<fs::path> listed;
  for (const auto& item : fs::directory_iterator(box.work() / volume.dir / "out")) {
    if (item.path().filename() != "other.txt") listed.push_back(item.path());
  }
  ASSERT_EQ(listed.size(), 1u);
  const fs::path readme = listed[0];
  EXPECT_EQ(readFile(readme), "UPPER BYTES!");

  // JSON names the entry whose file was replaced.
  const Outcome json = box.run({"--json", "--output-dir", tree, "--overwrite", "GAME.EXE"});
  EXPECT_NE(json.out.find("\"replaces\":\"readme.txt\""), std::string::npos) << json.out;

  // The untouched tree gives the game back byte for byte: readme.txt keeps its own bytes.
  const Outcome same = box.run({"--repack", tree, "--output", "NEW.EXE", "GAME.EXE"});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(readFile(box.work() / "NEW.EXE"), game);

  // An edit of the file goes to the last entry that extraction placed there.
  std::ofstream(readme, std::ios::binary | std::ios::trunc) << "edited";
  const Outcome edited = box.run({"--repack", tree, "--output", "EDIT.EXE", "GAME.EXE"});
  EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
  Executable expected = exe;
  expected.entries[1] = entry("README.TXT", "edited");
  EXPECT_EQ(readFile(box.work() / "EDIT.EXE"), expected.bytes()) << edited.out;
}

}  // namespace
}  // namespace morvik
