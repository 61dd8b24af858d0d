#pragma once

#include <string>
#include <vector>

// The ticks of a picture's axis: round values, 1, 2 or 5 times a power of ten apart.

// The smallest such step that lays at most `most` ticks over `span`.
double TickStep(double span, int most);

// A tick's value with as many decimals as its step needs ("-500", "0.25").
std::string TickText(double value, double step);

// The multiples of `step` from `low` to `high`, both included; at most 1000 of them, and none
// where the step is lost in the size of the numbers.
std::vector<double> TickValues(double low, double high, double step);
