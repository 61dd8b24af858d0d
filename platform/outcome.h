#pragma once

#include <string>
#include <utility>
#include <variant>

// The result of an operation that can fail: its value, or the reason it failed in words for the
// user ("no such file", "the region 1,1,41,30 reaches beyond the image of 40 x 30 pixels").
// Every layer's fallible operations answer so; Outcome<void> is an operation with no value.

struct Failure {
  std::string reason;
  // The exit code of a program that this failure ends: 1 when the work failed on what it met, 2
  // when the request itself was refused before any work was done (bad usage), else the run-time
  // error that stopped it (128 + N for signal N).
  int exitCode = 1;
};

template <typename Value>
class Outcome {
 public:
  Outcome(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  explicit operator bool() const { return state_.index() == 0; }

  Value& operator*() { return std::get<0>(state_); }
  const Value& operator*() const { return std::get<0>(state_); }
  Value* operator->() { return &std::get<0>(state_); }
  const Value* operator->() const { return &std::get<0>(state_); }

  // Only for an outcome that failed.
  const std::string& reason() const { return std::get<1>(state_).reason; }
  int exitCode() const { return std::get<1>(state_).exitCode; }

 private:
  std::variant<Value, Failure> state_;
};

template <>
class Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Failure failure) : failed_(true), reason_(std::move(failure.reason)), exitCode_(failure.exitCode) {}

  explicit operator bool() const { return !failed_; }

  // Only for an outcome that failed.
  const std::string& reason() const { return reason_; }
  int exitCode() const { return exitCode_; }

 private:
  bool failed_ = false;
  std::string reason_;
  int exitCode_ = 0;
};

