// Flag-setting signal handlers.
#include "platform/signals.hpp"

#include <signal.h>

#include <csignal>

#include "platform/program_exit.hpp"

namespace zb {
namespace {

volatile std::sig_atomic_t g_hangup = 0;
volatile std::sig_atomic_t g_terminate = 0;
volatile std::sig_atomic_t g_interrupt = 0;

void OnSignal(int sig) {
  if (sig == SIGHUP) g_hangup = 1;
  if (sig == SIGTERM) g_terminate = 1;
  if (sig == SIGINT) g_interrupt = 1;
}

}  // namespace

void InstallSignalHandlers() {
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
  sigaction(SIGPIPE, &ign, nullptr);
  // Past a file-size limit a write then fails with EFBIG and stops as a full disk does,
  // instead of the signal killing the program with its temporary files left behind.
  sigaction(SIGXFSZ, &ign, nullptr);
}

bool HangupReceived() { return g_hangup != 0; }
bool TerminateRequested() { return g_terminate != 0; }
bool InterruptRequested() { return g_interrupt != 0; }
void ClearInterrupt() { g_interrupt = 0; }
void RaiseInterrupt() { g_interrupt = 1; }

void StopIfTerminated() {
  if (g_terminate) StopProgram(kExitTerminated, "Zorbelin: terminated by the BBS (SIGTERM); the visit was not saved.");
}

void RaiseFlagsForTest(bool hangup, bool terminate, bool interrupt) {
  g_hangup = hangup;
  g_terminate = terminate;
  g_interrupt = interrupt;
}

}  // namespace zb
