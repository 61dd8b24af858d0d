/*
 * Turns a broken invariant into an abort, after naming it on standard error.
 */
#include "fuzz/support/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

void Require(bool holds, std::string_view what) {
  if (holds) return;
  // The view need not end in a zero byte, so its length bounds the print.
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}
