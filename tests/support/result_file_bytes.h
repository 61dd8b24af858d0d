#pragma once

#include <string>
#include <vector>

#include "core/result_records.h"

// The bytes of a result file that holds `records`, in their order, as the program writes them.
inline std::string ResultFileBytes(const std::vector<ResultRecord>& records) {
  std::string bytes;
  for (const ResultRecord& record : records) {
    const ResultRecordBytes encoded = EncodeResultRecord(record);
    bytes.append(encoded.begin(), encoded.end());
  }
  return bytes;
}
