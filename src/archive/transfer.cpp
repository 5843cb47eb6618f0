#include "archive/transfer.h"

namespace morvik {

void copyEntryData(InputFile& input, int32_t dataLength, WriteFile* destination) {
  if (destination == nullptr) {
    input.skip(dataLength);  // nothing looks at the bytes
    return;
  }
  input.copyBlockTo(*destination, dataLength);
}

}  // namespace morvik
