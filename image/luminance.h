#pragma once

// The brightness of a colour, as every colour picture and palette becomes grey:
// 0.299 R + 0.587 G + 0.114 B.
inline double Luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }
