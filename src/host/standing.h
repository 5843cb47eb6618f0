#pragma once

namespace morvik {

/// What stands at a name that OutputFiles::createNew did not create, or that
/// OutputFiles::standingOf looked at.
enum class Standing {
  Created,       // createNew: nothing stood there, and the file was made
  Free,          // standingOf: nothing stands there, so a file can be made
  Found,         // the directories on a name's way are there; the name itself is not looked at
  Exists,        // something that is not a directory: a file, a link, a pipe, a device
  Directory,     // a directory
  NoDirectory,   // a directory of the name's path is missing, or is not a directory
  LinkInTheWay,  // a directory of the name's path is a link, which is never followed
  Refused,       // the file system will not take the name (a trailing blank on FAT, say)
  TooLong,       // the file system takes no name this long, though the limits it tells allow it
};

}  // namespace morvik
