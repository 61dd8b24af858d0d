/*
 * Gives each weight its fixed text, which ReadWeight also compares with, so reading and writing
 * share one spelling.
 */
#include "count/measure_kind.h"

const char* WeightName(WeightKind weight) {
  switch (weight) {
    case WeightKind::Abs: return "abs";
    case WeightKind::Value: return "value";
    case WeightKind::Deficit: return "deficit";
  }
  return "abs";
}
