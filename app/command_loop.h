#pragma once

// Reads one key, applies the guard and runs one command, for ever.
[[noreturn]] void CommandLoop();

// True while the command loop waits for the key of the next command: the previous command has
// ended and no other has begun.
bool WaitingForCommand();

// The quit command (Q, Esc): clears the screen and ends the program with exit code 0.
[[noreturn]] void Quit();
