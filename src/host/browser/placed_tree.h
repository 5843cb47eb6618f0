#pragma once

// An output tree that holds names and sizes alone, in memory: for a run that is asked where
// each file of an extraction goes, not for its bytes (the page's zip and folder read those
// from the game itself). It keeps the promises of the output services as a file system would:
// a name is made once, a file is unfinished until it is moved to its final name, a directory
// and a file never share a name. Names are bytes, compared exactly, as on Linux.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/directory_steps.h"
#include "host/host_files.h"
#include "host/output_files.h"

namespace morvik::browser {

/// A file or directory of the tree.
struct Placed {
  std::string path;  // below the output directory, "/" between its components
  bool directory = false;
  int64_t size = 0;  // the bytes written to a file
};

/// The output directory and what a run makes below it. The current directory starts at the
/// start directory; `enterOutputDirectory` of `files()` makes the output directory there (the
/// path as one name) and enters it, and every other path is passed to `host`'s files.
class PlacedTree {
 public:
  explicit PlacedTree(HostFiles& host);
  ~PlacedTree();
  PlacedTree(const PlacedTree&) = delete;
  PlacedTree& operator=(const PlacedTree&) = delete;

  HostFiles& files();
  OutputFiles& outputFiles();
  DirectorySteps& steps();

  /// Every finished file and every directory below the output directory that a run entered
  /// last (the start directory when none was), each directory before what it holds and the
  /// names of one directory in the order of their bytes.
  std::vector<Placed> placed() const;

 private:
  class Tree;
  class Files;
  class Output;
  class Steps;
  std::unique_ptr<Tree> tree_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Output> output_;
  std::unique_ptr<Steps> steps_;
};

}  // namespace morvik::browser
