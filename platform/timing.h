#pragma once

// Presents the screen and waits `ms` milliseconds. Input that arrives meanwhile is kept in the
// key queue and the window stays responsive.
void Delay(int ms);
