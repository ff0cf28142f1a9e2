// File names and file stamps. Names are found whatever the case of the
// entries on disk: each path component is matched exactly first, then by a
// case-insensitive match of the directory's entries.
#ifndef FOLIOSET_PLATFORM_FILES_H_
#define FOLIOSET_PLATFORM_FILES_H_

#include <string>

#include "platform/clock.h"

namespace folioset::platform {

// The path on disk that `name` denotes, found case-insensitively; "" when
// nothing of that name exists. Directories are returned too.
std::string findPath(const std::string& name);

// True when `name` (found case-insensitively) is a file that can be opened
// for reading. A directory is not a file. "-" is standard input.
bool isReadableFile(const std::string& name);

// True when `name` (found case-insensitively) is a regular file.
bool isRegularFile(const std::string& name);

// Opens `name` (found case-insensitively, else as given) read-only and
// returns the descriptor, or -1 with the reason in `error`. A directory is
// refused with the EISDIR text, whether or not it may be read. "-" is
// standard input. With `regularOnly` anything but a regular file is refused
// without waiting for it (a FIFO with no writer).
int openForReading(const std::string& name, std::string* error,
                   bool regularOnly = false);

// True when `name` is standard input, or the file standard input reads.
bool isStandardInput(const std::string& name);

// True when anything (file, directory, link) of that name exists.
bool pathExists(const std::string& name);

// The last-write stamp of an existing file, in local time.
bool lastWriteTime(const std::string& name, LocalTime* stamp);

// Removes a file or a link; anything else (a directory, a device) is
// refused. On failure `error` gets the reason.
bool removeFile(const std::string& path, std::string* error);

// True when both names denote the same existing file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

// The system's text for errno.
std::string systemError(int errnum);

}  // namespace folioset::platform

#endif  // FOLIOSET_PLATFORM_FILES_H_
