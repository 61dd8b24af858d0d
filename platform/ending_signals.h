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

// 128 + N once signal N has arrived, the exit code it ends a program with; 0 before. Ends nothing.
int PendingSignalExitCode();

// Ends the program (program_end.h) with exit code 128 + N when signal N has arrived.
void EndIfSignalled();

// A descriptor that becomes readable once one of the signals has arrived, for a thread that
// waits on descriptors; -1 before the handlers are installed.
int EndingSignalDescriptor();

// While it lives, an ending signal whose action is still the default one (a command-line
// command, which installs no handler) does not end the program at once: it is noted as the
// handlers note it, so that a file being replaced can remove its temporary file first
// (EndingSignalPending() answers true meanwhile). When it ends, the default actions come back
// and a signal noted meanwhile then ends the program as it would have. Signals that have a
// handler, or that are ignored, are left alone. Made and ended on one thread, not nested.
class EndingSignalsDeferred {
 public:
  EndingSignalsDeferred();
  ~EndingSignalsDeferred();
  EndingSignalsDeferred(const EndingSignalsDeferred&) = delete;
  EndingSignalsDeferred& operator=(const EndingSignalsDeferred&) = delete;

 private:
  unsigned deferred_ = 0;  // bit k: the k-th ending signal got the noting handler here
};
