#pragma once

#include <cstdint>
#include <vector>

// A synthetic sunspot of any size for the benchmarks, row by row with no padding: a dark umbra
// (5..29) inside a penumbra (70..129), both with ragged edges, a small pore (30..69), and a
// noisy photosphere (152..229) with rare dark specks (140, one pixel in 4096). The window
// 20..150 selects most of the spot and the specks. Integer arithmetic only, so that bench/synthetic_sunspot.py
// makes the same bytes for the numpy side of the comparisons.
std::vector<std::uint8_t> SyntheticSunspot(int width, int height);

// Puts the sunspot of the store's size into the reserved image store.
void PutSyntheticSunspotIntoStore();

// The brightness window the counting benchmarks use on it.
inline constexpr int kSunspotWindowLow = 20;
inline constexpr int kSunspotWindowHigh = 150;
