#pragma once

#include <string_view>

namespace morvik {

/// Whether a text taken from a stored name (a directory part or an entry name) may be placed
/// under the output directory: no byte below 32, none of  " / : * ? < > |  and, split at
/// every "\", no component that is empty or made of dots and blanks only. An empty text has no
/// components and passes.
bool isPlaceable(std::string_view text);

/// Whether an entry may be written under `entryName`: a placeable text that is not empty.
inline bool isPlaceableEntryName(std::string_view entryName) {
  return !entryName.empty() && isPlaceable(entryName);
}

/// Whether a component of `name` ("\\" between components) names a Windows device rather
/// than a file, as CON, NUL, COM1 or LPT1 do in any letter case and with any extension:
/// Windows would open the device under such a name.
bool namesWindowsDevice(std::string_view name);

}  // namespace morvik
