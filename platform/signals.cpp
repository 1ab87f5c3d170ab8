// Flag-setting signal handlers.
#include "platform/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/program_exit.hpp"

namespace zb {
namespace {

// Turns signals into flags that the program reads when it is ready, plus a byte in a pipe that
// ends a poll(). The handler does no more, since it may interrupt any code. SystemClock's waits
// poll the read end and drain it afterwards; the flags stay set, so the cause outlives the
// wake-up.
volatile std::sig_atomic_t g_hangup = 0;
volatile std::sig_atomic_t g_terminate = 0;
volatile std::sig_atomic_t g_interrupt = 0;
int g_wake_read = -1;
int g_wake_write = -1;

void OnSignal(int sig) {
  if (sig == SIGHUP) g_hangup = 1;
  if (sig == SIGTERM) g_terminate = 1;
  if (sig == SIGINT) g_interrupt = 1;
  if (g_wake_write >= 0) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already wakes every wait; the byte may be dropped then.
    [[maybe_unused]] const ssize_t n = ::write(g_wake_write, &byte, 1);
    errno = saved;
  }
}

void OpenWakePipe() {
  if (g_wake_read >= 0) return;
  int ends[2];
  // O_NONBLOCK serves both ends: the handler cannot hang on a full pipe, and the drain stops once
  // it is empty.
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;  // waits then end on EINTR alone
  g_wake_read = ends[0];
  g_wake_write = ends[1];
}

}  // namespace

void InstallSignalHandlers() {
  // Comes before sigaction(), so that the first signal handled already finds the write end.
  OpenWakePipe();
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked poll() returns so the wait can act
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  // A write to a closed connection then fails with EPIPE instead of ending the program.
  sigaction(SIGPIPE, &ign, nullptr);
  IgnoreFileSizeSignal();
}

void IgnoreFileSizeSignal() {
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGXFSZ, &ign, nullptr);
}

int SignalWakeFd() { return g_wake_read; }

void DrainSignalWake() {
  if (g_wake_read < 0) return;
  char bytes[64];
  while (::read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

bool HangupReceived() { return g_hangup != 0; }
bool TerminateRequested() { return g_terminate != 0; }
bool InterruptRequested() { return g_interrupt != 0; }
void ClearInterrupt() { g_interrupt = 0; }
void RaiseInterrupt() { g_interrupt = 1; }

void StopIfTerminated() {
  if (g_terminate)
    StopProgram(kExitTerminated, SysopLine("terminated by the BBS (SIGTERM); the games played so far are saved."),
                StopCause::kTerminated);
}

// Sets all three, so false clears a flag; no byte goes into the pipe.
void RaiseFlagsForTest(bool hangup, bool terminate, bool interrupt) {
  g_hangup = hangup;
  g_terminate = terminate;
  g_interrupt = interrupt;
}

}  // namespace zb
