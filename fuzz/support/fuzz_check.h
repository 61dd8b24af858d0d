#pragma once

#include <string_view>

// Ends the fuzzing run with a report when `holds` is false: the message goes to standard error
// and the process aborts, which libFuzzer records as a crash with the input that caused it.
void Require(bool holds, std::string_view what);
