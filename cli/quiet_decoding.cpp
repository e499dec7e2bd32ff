/*
 * Sends the standard error to /dev/null while at least one QuietDecoding is alive: the first
 * redirects it, the last restores it and wakes waiting turns. A TerminalTurn keeps gateMutex until
 * it ends, so a thread holding a QuietDecoding must not ask for one, or it waits for itself.
 */
#include "cli/quiet_decoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>

namespace ostrelo {
namespace {

std::mutex gateMutex;
std::condition_variable gateChanged;
int decoding = 0;       // decodes under way
int writersWaiting = 0;  // turns asked for and not yet had
int savedError = -1;     // the real standard error while it points at nothing

void Mute() {
  std::fflush(stderr);
  savedError = ::dup(STDERR_FILENO);
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedError >= 0 && nothing >= 0) ::dup2(nothing, STDERR_FILENO);
  if (nothing >= 0) ::close(nothing);
}

void Unmute() {
  std::fflush(stderr);
  if (savedError < 0) return;
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  savedError = -1;
}

}  // namespace

QuietDecoding::QuietDecoding() {
  std::unique_lock lock(gateMutex);
  // Waits for pending turns even when other decodes run; otherwise overlapping decodes could keep
  // the count above zero and starve a turn.
  gateChanged.wait(lock, [] { return writersWaiting == 0; });
  if (decoding++ == 0) Mute();
}

QuietDecoding::~QuietDecoding() {
  std::lock_guard lock(gateMutex);
  if (--decoding == 0) {
    Unmute();
    gateChanged.notify_all();
  }
}

TerminalTurn::TerminalTurn() : lock_(gateMutex) {
  ++writersWaiting;
  gateChanged.wait(lock_, [] { return decoding == 0; });
  --writersWaiting;
}

TerminalTurn::~TerminalTurn() {
  lock_.unlock();
  gateChanged.notify_all();
}

}  // namespace ostrelo
