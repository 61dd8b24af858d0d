/*
 * Matches the three lower-case format words exactly; any other text fails and leaves `*format` as
 * it was.
 */
#include "cli/output_format.h"

Outcome<void> ReadOutputFormat(const std::string& text, OutputFormat* format) {
  if (text == "text") *format = OutputFormat::Text;
  else if (text == "csv") *format = OutputFormat::Csv;
  else if (text == "json") *format = OutputFormat::Json;
  else return Failure{"the formats are text, csv and json"};
  return {};
}
