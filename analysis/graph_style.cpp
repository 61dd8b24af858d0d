#include "analysis/graph_style.h"

#include "screen/text_format.h"

std::string EquationText(const FittedLine& line) {
  const std::string slope = RealText(line.b, 2, 5);
  // A negative slope brings its own minus sign; any other is joined with a plus.
  return "y = " + RealText(line.a, 2, 5) + (slope.front() == '-' ? "" : "+") + slope + "x";
}
