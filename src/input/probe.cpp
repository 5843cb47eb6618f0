#include "input/probe.h"

#include "host/failure.h"

namespace morvik {

int16_t probeInput(const std::string& inputName, FileSystem& files) {
  try {
    files.openRead(inputName);  // the file closes again as the handle goes
  } catch (const Failure& failure) {
    return static_cast<int16_t>(failure.number);
  }
  return 0;
}

}  // namespace morvik
