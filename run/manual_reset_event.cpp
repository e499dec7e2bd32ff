#include "run/manual_reset_event.h"

namespace ostrelo {

void ManualResetEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    set_.store(true);
  }
  signalled_.notify_all();
}

// Nobody waits for a reset, so no wake-up can be missed.
void ManualResetEvent::Reset() { set_.store(false); }

bool ManualResetEvent::IsSet() const { return set_.load(); }

void ManualResetEvent::Wait() {
  std::unique_lock lock(mutex_);
  signalled_.wait(lock, [this] { return set_.load(); });
}

}  // namespace ostrelo
