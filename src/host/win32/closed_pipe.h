#pragma once

// A pipe on standard output whose reader has closed it. A POSIX kernel ends the writer at its
// next write by SIGPIPE, quietly; Windows fails the write instead, and the host ends the run
// here the same way.

#include <windows.h>

#include "host/win32/unfinished_files.h"

namespace morvik::win32 {

/// The status of a run whose reader closed the pipe: what a POSIX shell tells of a process that
/// SIGPIPE ended (128 + 13), so that a script sees one status for it on both hosts.
inline constexpr UINT kReaderGoneStatus = 128 + 13;

/// Whether the error of a failed write says that the pipe's reader has closed it: Windows'
/// pipes say ERROR_NO_DATA ("The pipe is being closed"); ERROR_BROKEN_PIPE and, from Wine for
/// a pipe of its Unix shell, ERROR_PIPE_NOT_CONNECTED say the same.
inline bool readerHasGone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

/// Ends the process at once and says nothing, as SIGPIPE does: the status line erased and the
/// unfinished files removed first, as when the console ends the run.
[[noreturn]] inline void endAsTheReaderLeft(UnfinishedFiles& unfinished) {
  unfinished.endRun();
  ExitProcess(kReaderGoneStatus);
}

}  // namespace morvik::win32
