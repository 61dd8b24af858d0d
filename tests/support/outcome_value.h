#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/outcome.h"

// An outcome's value as an optional and its reason into `reason`, for the tests that hold the
// answers of two readers side by side.
template <typename T>
std::optional<T> ValueOf(Outcome<T> outcome, std::string* reason) {
  if (!outcome) {
    *reason = outcome.reason();
    return std::nullopt;
  }
  return std::move(*outcome);
}
