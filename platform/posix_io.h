#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

// Checked building blocks over POSIX descriptors for the file classes of this folder. Names are
// the file names as the user sees them; they appear in the second line of an error report.

// The system's text for an error number; safe on many threads at once.
std::string ErrnoText(int errnoValue);

// Ends the program with `code` and the line "NAME: reason", the reason being the text of
// `errnoValue`.
[[noreturn]] void FailWithErrno(int code, const std::string& name, int errnoValue);

// open(2) of `path` with `flags` and O_CLOEXEC, taken up again when a signal interrupts it;
// answers the descriptor, or -1 with errno set. Ends nothing.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Opens an existing file with `accessFlags` (O_RDONLY or O_RDWR), without waiting for a writer
// when it is a named pipe, whose descriptor then stays non-blocking. A failure, or an entry
// that is a directory (error EISDIR), ends the program with the errno of the open.
int OpenExistingFile(const std::string& name, int accessFlags);

// One read of at most `size` bytes; answers how many arrived, 0 at the end of the file. While a
// pipe's writer keeps it waiting the program stays responsive (responsive.h): a signal or a
// closed window ends it there. A failing read ends the program with its errno.
std::size_t ReadOnce(int fd, void* data, std::size_t size, const std::string& name);

// Reads until `size` bytes have arrived or the file ends, and answers how many arrived. A
// failing read ends the program with its errno.
std::size_t ReadUpTo(int fd, void* data, std::size_t size, const std::string& name);

// Writes all `size` bytes and answers 0, or the errno of the write that failed. A write that
// stores nothing counts as a full device (ENOSPC).
int WriteAll(int fd, const void* data, std::size_t size);
// The same at `offset`, leaving the descriptor's position as it was; `written` (if given)
// receives how many bytes were stored, also when a write failed after some.
int WriteAllAt(int fd, const void* data, std::size_t size, off_t offset, std::size_t* written = nullptr);

// Closes the descriptor and answers 0, or the errno of the failure. An interrupted close has
// released the descriptor on Linux, so it counts as done and is not repeated.
int CloseDescriptor(int fd);
