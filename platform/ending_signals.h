#pragma once

// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP). Their handler only notes
// the signal; the program ends at the next place that looks: every wait for input or time, the
// long reads and writes of files. It then takes its one ending road, with exit code 128 + the
// signal's number, so that a save in progress removes its temporary file and the display and
// the result file are closed as at any other end.

// Installs the handler for the three signals. A signal that the program was started with
// ignored (nohup, a background job of a shell) stays ignored.
void InstallEndingSignalHandlers();

// True once one of the signals has arrived. Safe to call from any thread; ends nothing.
bool EndingSignalPending();

// Ends the program (program_end.h) with exit code 128 + N when signal N has arrived.
void EndIfSignalled();

// A descriptor that becomes readable once one of the signals has arrived, for a thread that
// waits on descriptors; -1 before the handlers are installed.
int EndingSignalDescriptor();
