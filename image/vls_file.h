#pragma once

#include <string>

// A .VLS file is the raw image store: four records of 65280 bytes, Q1 to Q4, 261120 bytes with
// no header. Names are matched without regard to letter case, as for every file of the program.

// Reads the four records of the file into Q1..Q4. A file shorter than 261120 bytes ends the
// program with run-time error 100; bytes after the first 261120 are ignored. Every other file
// failure ends the program with its error number.
void LoadVls(const std::string& fileName);

// Writes Q1..Q4 as the file, exactly 261120 bytes. The new file replaces the old one only when
// it is complete: a failed save ends the program and leaves the old file as it was, and no
// temporary file behind.
void SaveVls(const std::string& fileName);
