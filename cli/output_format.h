#pragma once

#include <string>

// How a command-line command writes its results on standard output.
enum class OutputFormat { Text, Csv, Json };

// Reads "text", "csv" or "json"; returns what is wrong, or the empty text.
std::string ReadOutputFormat(const std::string& text, OutputFormat* format);
