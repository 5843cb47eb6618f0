#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/replacement_file.h"
#include "host/win32/unfinished_files.h"

namespace morvik::win32 {

/// A replacement for the file at the full path `path` (in the \\?\ form), its temp file made
/// in the directory that holds it and recorded in `unfinished`, which must outlive the
/// replacement. Throws Failure at Site::TempOpen when the temp file cannot be made there, and
/// with Cause::NotRegularFile, before anything is made, when what stands at `path` is a
/// directory (a link or a junction to one included) or no file on a disk (a device, a pipe).
std::unique_ptr<ReplacementFile> createReplacementFile(UnfinishedFiles& unfinished,
                                                       const std::wstring& path);

/// What createReplacementFile would find at `path` before it makes anything, looked at with
/// nothing made (see HostFiles::checkReplacement): the directory must be there; whether it may
/// be written in is not told.
std::optional<StandingFile> checkReplacementPath(const std::wstring& path);

}  // namespace morvik::win32
