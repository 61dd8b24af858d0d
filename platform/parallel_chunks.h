#pragma once

#include <cstddef>
#include <functional>

// Runs work(i) once for every i in 0 .. count - 1 on up to `threads` threads, the calling thread
// one of them, each taking the next i as it finishes one; returns when every call has returned.
// Which thread runs which i is left to chance, so a caller that wants the same answer whatever
// the number of threads gives each i a result of its own and joins them in the order of i. When a
// call throws, no further i is begun and the first exception is thrown here once the others have
// returned. Where the system has no thread to give, fewer run.
void RunChunks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);
