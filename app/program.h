#pragma once

#include "platform/program_end.h"

// Runs the whole program on the selected backend: start-up, the command loop, and its ending.
// Returns how it ended (exit code and console lines) once the display and the result file are
// closed; the caller writes the lines and ends the process.
ProgramEnd RunProgram();

// Puts every part of the program back to its state before start-up: the state record, the
// graphics state and video memory, the key queue, the image store, the test image generator, the
// result file and the cross-hair images. The backend's own settings (the key script) stay.
void ResetProgram();

// Closes the display, releases what start-up reserved and closes the result file. When the
// program is ending cleanly a failing close of the result file turns `end` into its run-time
// error.
void ShutDownProgram(ProgramEnd* end);
