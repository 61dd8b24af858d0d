#pragma once

#include <cstdint>
#include <string>

// The decoder's process limits itself, so that a decoder that a crafted file drives into an
// endless loop, into memory it cannot have or into endless output ends this process only, as a
// refusal with a reason. Until a picture's header gives its size the process may use memory for
// reading headers, a few seconds of processor time and no output; once it does, the limits
// grow to what decoding a picture of that size takes (SetDecodingLimits).

// Sets the first limits and remembers the caller's own limit of address space, which this
// process inherited. Called first of all.
void StartLimits();

// Raises the limits for a picture of `pixels` pixels whose decoding takes at most `memoryBytes`
// of memory (the decoder's buffers and the samples), the output at most `outputBytes`. Never
// above the caller's own limits.
void SetDecodingLimits(std::int64_t pixels, std::int64_t memoryBytes, std::int64_t outputBytes);

// True once SetDecodingLimits has run.
bool DecodingLimitsSet();

// Ends the process for want of memory: as out of memory (kDecoderOutOfMemory) when the caller's
// own limit was the one that held it, otherwise as a refusal, since a picture of its size should
// decode within the memory it was given. Safe to call from a library's fatal-error handler.
[[noreturn]] void EndOutOfMemory();

// From here on, a crash (SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGILL, SIGFPE) that follows an
// allocation that failed ends the process as EndOutOfMemory does (allocation_watch.cpp); any
// other crash keeps its signal. The alternate signal stack is this thread's.
void WatchAllocations();

// Ends the process refusing the file, `reason` the first line of its standard error.
[[noreturn]] void EndRefused(const std::string& reason);
