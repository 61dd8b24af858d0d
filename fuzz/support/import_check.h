#pragma once

#include <string>

#include "image/image_import.h"

// What every import of any bytes must give: a refusal that names the file and a reason, or a
// described picture of width x height levels.
void RequireClearImport(const Outcome<ImportedImage>& outcome, const std::string& name);
