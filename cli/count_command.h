#pragma once

#include <string>
#include <vector>

// `korvalumetrika count IMAGE... [options]`: measures each image over a series of rasters and
// writes the counts and fits as text, CSV or JSON (kCountHelp has the whole syntax). Returns 0
// when every image was measured, 1 when one failed, 2 for bad usage.
int RunCountCommand(const std::vector<std::string>& arguments);
