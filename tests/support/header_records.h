#pragma once

#include <string>
#include <vector>

// A FITS header as SolarCoordinates takes it: keyrecords of 80 characters, one after another,
// from "KEY     = value" texts.
inline std::string HeaderRecords(const std::vector<std::string>& records) {
  std::string header;
  for (std::string record : records) {
    record.resize(80, ' ');
    header += record;
  }
  return header;
}
