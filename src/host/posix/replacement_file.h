#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/posix/system_calls.h"
#include "host/posix/unfinished_files.h"
#include "host/replacement_file.h"

namespace morvik::posix {

/// A replacement for the file `path`, relative to the directory `base` (AT_FDCWD for the
/// current one), its temp file made in the directory that holds `path` and recorded in
/// `unfinished`, and written through `calls`, which must outlive the replacement. Where the file
/// system keeps no permission bits or flushes no files (FAT through FUSE), it goes on
/// without them. Throws Failure at Site::TempOpen when that
/// directory cannot be opened or the temp file cannot be made there, and with the cause
/// Cause::NotRegularFile, before anything is made, when what stands at `path` is neither a
/// regular file nor a link.
std::unique_ptr<ReplacementFile> createReplacementFile(const SystemCalls& calls,
                                                       UnfinishedFiles& unfinished, int base,
                                                       const std::string& path);

/// What createReplacementFile would find at `path` before it makes anything, looked at with
/// nothing made (see HostFiles::checkReplacement); the directory must also be one that the
/// effective user may write in.
std::optional<StandingFile> checkReplacementPath(int base, const std::string& path);

}  // namespace morvik::posix
