#pragma once

#include <string>
#include <string_view>

// The program reset onto the headless backend with the keys of `script` ready, for tests and
// benchmarks. PrepareHeadlessRun only configures the backend (for a whole RunProgram);
// StartHeadlessDisplay also opens the display with the grey palette and reserves the image
// store, as start-up would, for calling single procedures. Both return false with a message
// for a faulty script.
bool PrepareHeadlessRun(std::string_view script, std::string* error);
bool StartHeadlessDisplay(std::string_view script, std::string* error);

// Ends what StartHeadlessDisplay began: the display closed, the store and the cross-hair images
// released, the result file closed, the backend's settings forgotten.
void StopHeadlessDisplay();
