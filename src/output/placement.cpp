#include "output/placement.h"

#include "host/failure.h"
#include "output/command_line.h"

namespace morvik {

bool placeFromTemp(OutputTree& out, TempFile& temp, std::string_view placed) {
  // Without the output directory current, the temp name would denote some other file: touch
  // nothing and end the run.
  if (!runLine(out, enterOutputLine(out.outputDirName()))) {
    throw Failure(ErrorNumber::FileNotFound, Site::TempDelete);
  }
  // The limit was measured on the copy line as the DOS tool wrote it, with tmp.tmp, when the
  // entry was opened: the temp file's other names are this program's own.
  const bool moved = out.interpreter.run(copyLine(temp.name(), placed));
  if (!moved) out.files.removeFile(temp.name());
  temp.release();
  runLine(out, parentLine());
  return moved;
}

}  // namespace morvik
