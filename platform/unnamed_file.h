#pragma once

#include <string>

#include <sys/types.h>

// New files that have no name until they are complete: made with O_TMPFILE in the folder they
// will stand in and linked into place at the end, so that a program killed while it writes one
// (SIGKILL, a power cut) leaves nothing behind. Not every file system can make them (a network
// share, FAT); the callers then make a named file as before. Nothing here ends the program.

// Opens a new regular file without a name in `folder` ("" for the current folder) for reading
// and writing, with the permissions `mode` less the umask; -1 with errno when it cannot.
int OpenUnnamedFile(const std::string& folder, mode_t mode);

// Whether an errno of OpenUnnamedFile means only that the file system cannot make such files,
// so that a named file is the way.
bool UnnamedFilesUnsupported(int errnoValue);

// Gives the unnamed file open on `fd` the name `path`, which no entry may have yet (EEXIST
// otherwise); answers 0 or the errno.
int LinkUnnamedFile(int fd, const std::string& path);
