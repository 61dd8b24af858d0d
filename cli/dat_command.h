#pragma once

#include <string>
#include <vector>

// `korvalumetrika dat FILE.DAT [--format text|csv|json]`: the records of a result file as
// ln_r, ln_n, r and n (r and n the exponentials rounded to whole numbers). Bytes after the last
// whole record are reported, not hidden. Returns 0, 1 when the file cannot be read, 2 for bad
// usage.
int RunDatCommand(const std::vector<std::string>& arguments);
