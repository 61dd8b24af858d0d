#pragma once

// Start-up after the display runs: title screen, main screen, the first image name.
void StartUp();
