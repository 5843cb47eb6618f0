#include "output/placement.h"

#include "host/command_line.h"
#include "host/failure.h"

namespace morvik {

bool placeFromTemp(OutputTree& out, TempFile& temp, std::string_view entryName) {
  // Without the output directory current, the temp name would denote some other file: touch
  // nothing and end the run.
  if (!runLine(out, enterOutputLine(out.outputDir))) {
    throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
  }
  // The limit counts the copy line as the DOS tool wrote it, with tmp.tmp: the temp file's
  // other names are this program's own.
  checkLineLength(out, copyLine(kTempName, entryName));
  const bool moved = out.interpreter.runCommand(copyLine(temp.name(), entryName));
  if (!moved) out.files.removeFile(temp.name());
  temp.release();
  runLine(out, parentLine());
  return moved;
}

}  // namespace morvik
