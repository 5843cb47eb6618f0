#include "input/probe.h"

namespace morvik {

std::optional<Failure> probeInput(const std::string& inputName, HostFiles& files) {
  try {
    files.openRead(inputName);  // the file closes again as the handle goes
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace morvik
