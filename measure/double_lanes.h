#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Four doubles as one value of the compiler's vector extension: each operation on it is done lane
// by lane, in as many machine vectors as the processor's width takes (one with AVX2, two with the
// baseline's SSE2), so that a loop over them gives the same bits on every machine. The loops that
// use them are compiled for AVX2 and for the baseline (target_clones), and take the form the
// processor has; none uses fused multiply-adds, which would round differently.
namespace measure {

inline constexpr std::size_t kLanes = 4;

// It asks only a double's alignment, so that it can be held anywhere (a std::vector's storage, say).
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double)), aligned(alignof(double))));
// The lanes' bits as whole numbers, and the answers of a comparison (all ones where it holds).
using LaneWords = std::int64_t __attribute__((vector_size(kLanes * sizeof(double)), aligned(alignof(double))));

// Vectors are passed by reference, and nothing returns one: a vector wider than the baseline's
// registers is not handed by value between the two forms of the code. (A cast between two vector
// types of one size keeps the bits.)
inline void Load(Lanes& lanes, const double* values) { std::memcpy(&lanes, values, sizeof lanes); }
inline void Store(const Lanes& lanes, double* values) { std::memcpy(values, &lanes, sizeof lanes); }

// `yes` where `where` holds, else `no`.
inline void Choose(const LaneWords& where, const Lanes& yes, const Lanes& no, Lanes& chosen) {
  chosen = (Lanes)((where & (LaneWords)yes) | (~where & (LaneWords)no));
}

}  // namespace measure
