// Signals from the BBS and the sysop's terminal. Handlers only set flags; the key waits
// and console writes look at them.
#pragma once

namespace zb {

// Installs handlers for SIGHUP, SIGTERM, SIGINT (and ignores SIGPIPE and SIGXFSZ).
void InstallSignalHandlers();

// Ignores SIGXFSZ: past a file-size limit a write then fails with EFBIG and stops as a
// full disk does, instead of the signal killing the program with its temporary files
// left behind. The tools call it alone.
void IgnoreFileSizeSignal();

// Readable once one of those signals has come (a byte per signal in a pipe), so a wait in
// poll() cannot sleep through a signal that arrived just before it; -1 before the
// handlers are installed. DrainSignalWake() empties it after a wait; the flags below keep
// what came.
int SignalWakeFd();
void DrainSignalWake();

bool HangupReceived();      // SIGHUP: counts as a lost carrier at the next pass
bool TerminateRequested();  // SIGTERM: end at once, register not written
bool InterruptRequested();  // SIGINT: the Ctrl-Break of the local keyboard
void ClearInterrupt();
void RaiseInterrupt();  // a Ctrl-C key seen on the local keyboard

// Throws the matching ProgramExit for a pending SIGTERM.
void StopIfTerminated();

// For tests.
void RaiseFlagsForTest(bool hangup, bool terminate, bool interrupt);

}  // namespace zb
