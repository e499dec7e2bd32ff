// An event that stays signalled until it is reset, like the run's four events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ostrelo {

class ManualResetEvent {
 public:
  void Set();
  void Reset();
  // The zero-time-out test: never waits, and takes no lock, since the
  // workers ask it for every pixel they visit.
  bool IsSet() const;
  // Blocks until the event is signalled; does not reset it.
  void Wait();

 private:
  // Set under the mutex so that a waiter between its test and its sleep
  // cannot miss the wake-up; read without it.
  std::mutex mutex_;
  std::condition_variable signalled_;
  std::atomic<bool> set_{false};
};

}  // namespace ostrelo
