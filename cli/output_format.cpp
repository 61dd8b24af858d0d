/*
 * Only the exact lower-case words are taken; any other text leaves *format unchanged.
 */
#include "cli/output_format.h"

std::string ReadOutputFormat(const std::string& text, OutputFormat* format) {
  if (text == "text") *format = OutputFormat::Text;
  else if (text == "csv") *format = OutputFormat::Csv;
  else if (text == "json") *format = OutputFormat::Json;
  else return "the formats are text, csv and json";
  return {};
}
