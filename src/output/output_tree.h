#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/command_interpreter.h"
#include "host/file_system.h"

namespace morvik {

/// What the output side of a run works with: the mode, the output directory below the start
/// directory, the host services, and the temp file of the entry being placed.
struct OutputTree {
  OutputTree(bool listOnly, std::string outputDir, FileSystem& files,
             CommandInterpreter& interpreter)
      : listOnly(listOnly), outputDir(std::move(outputDir)), files(files),
        interpreter(interpreter) {}

  bool listOnly;
  std::string outputDir;
  FileSystem& files;
  CommandInterpreter& interpreter;

  std::unique_ptr<WriteFile> temp;
  std::string tempName;       // the temp file's name inside outputDir, while it exists
  uint32_t firstFreeTemp = 0;  // no temp name below this index was free when last tried
};

}  // namespace morvik
