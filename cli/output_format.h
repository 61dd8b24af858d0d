#pragma once

#include <string>

#include "platform/outcome.h"

// How a command-line command writes its results on standard output.
enum class OutputFormat { Text, Csv, Json };

// Reads "text", "csv" or "json"; fails with what is wrong.
Outcome<void> ReadOutputFormat(const std::string& text, OutputFormat* format);
