#pragma once

#include <string>

#include "measure/least_squares.h"

// How the log-log diagrams look: G's diagram of a result file and the picture of a counted
// series are drawn alike.
inline constexpr int kGraphBackgroundColour = 2;
inline constexpr int kGraphFrameColour = 8;
// The figures, the axis numbers and the points.
inline constexpr int kGraphTextColour = 15;
inline constexpr int kGraphLineColour = 13;
inline constexpr int kGraphPointRadius = 2;

// The fitted line as the diagrams print it, y = a+bx: "y = 4.00000-1.50000x".
std::string EquationText(const FittedLine& line);
