#pragma once

// Called between the steps of long work (large file reads, a read that waits for a slow
// writer): ends the program when a signal has asked for it (ending_signals.h), and about every
// 16 ms moves waiting input into the key queue, so that keys typed meanwhile are kept and a
// closed window ends the program, and presents the screen. Cheap enough to call often.
void KeepResponsive();
