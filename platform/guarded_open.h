#pragma once

#include <string>

#include "platform/outcome.h"

// Opening files that the program writes in folders other users may write too. A symbolic link
// that belongs to another user is never followed: in a shared folder anyone may plant a link
// named like one of our files that points at a file of ours, and writing through it would
// damage that file. The user's own links are followed as usual. Nothing here ends the program
// or keeps state; it is safe on many threads at once.

// The text that stands for the reason when a link of another user is refused; the error
// number is then EACCES.
inline constexpr const char* kStrangersLinkReason = "symbolic link of another user, not followed";

// An opened file. A failure's reason is the system's text (or kStrangersLinkReason) and its
// exit code the error number (errno), the run-time error a program that it ends reports.
struct OpenedFile {
  int fd = -1;
  bool created = false;  // the file did not exist and has been created empty
};

// What an open for update does when no entry of the name exists.
enum class IfMissing { Create, Fail };

// Opens the regular file `path` for reading and writing, creating it empty (0666 less the
// umask) when no entry of that name exists, or failing with ENOENT, as `ifMissing` says. A
// directory fails with EISDIR, any other kind of file that is not a regular file (a named pipe,
// a device) with ESPIPE. Every symbolic link on the way, in the name's last part and in the
// folders and last parts of the links' targets, must be the user's own: another user's fails
// with EACCES, also when it is put in the place of one of the user's by the time it is reached.
// A dangling link is not created through: it fails with ENOENT.
Outcome<OpenedFile> OpenRegularForUpdate(const std::string& path, IfMissing ifMissing = IfMissing::Create);

// Opens `path` for reading when it is a regular file (through any links), at once: a named pipe
// without a writer, a device or a directory is refused without waiting and without being read,
// with EISDIR for a directory and ESPIPE for the others, and a reason that names the kind
// ("a named pipe, not a regular file").
Outcome<OpenedFile> OpenRegularForReading(const std::string& path);

// The path of the file that `path` names once the user's own symbolic links (in its last part)
// are followed; a name that is no link, or that does not exist, stands for itself. A link of
// another user stops the resolution with EACCES (the failure's exit code is the error number:
// EACCES, ELOOP, ...).
Outcome<std::string> ResolveOwnLinks(const std::string& path);
