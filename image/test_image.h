#pragma once

// The T command: fills the image store with pseudo-random brightness values 0..254 and saves
// it as "vlastny.VLS". Nothing else changes: not the screen, not the current image's name or
// its result file. The generator runs on through the whole program run, so the first T
// command of every run writes the same image and each later one a different image.
void MakeTestImage();

// Sets the generator back to its state at program start (seed 0).
void ResetTestImageGenerator();
