#pragma once

#include <string>
#include <string_view>

#include "platform/headless.h"
#include "platform/program_end.h"

// The program reset onto the headless backend with the keys of `script` ready, for tests,
// benchmarks and fuzz targets. PrepareHeadlessRun only configures the backend (for a whole
// RunProgram); StartHeadlessDisplay also opens the display with the grey palette and reserves
// the image store, as start-up would, for calling single procedures. Both return false with a
// message for a faulty script.
bool PrepareHeadlessRun(std::string_view script, std::string* error);
bool StartHeadlessDisplay(std::string_view script, std::string* error);

// Ends what StartHeadlessDisplay began: the display closed, the store and the cross-hair images
// released, the result file closed, the backend's settings forgotten.
void StopHeadlessDisplay();

// Runs the whole program headless on the key script, from start-up to its end; the observers
// see every wait and every present. Sets `end` to how the program ended and forgets the
// backend's settings afterwards. A faulty script runs nothing: false, with the message in
// `error`.
bool RunHeadlessProgram(std::string_view script, headless::WaitObserver observer, ProgramEnd* end, std::string* error,
                        headless::PresentObserver presentObserver = {});
