#pragma once

#include <string>
#include <vector>

// `korvalumetrika plot FILE.DAT -o FILE.png`: the picture the window's G command shows for the
// result file, as a 640 x 480 PNG in the grey palette: the two areas G covers, drawn as G draws
// them, on black. Returns 0, 1 when the file cannot be read, holds no record or the picture
// cannot be written, 2 for bad usage.
int RunPlotCommand(const std::vector<std::string>& arguments);
