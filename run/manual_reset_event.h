// An event that stays signalled until it is reset, like the run's four events.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ostrelo {

class ManualResetEvent {
 public:
  void Set();
  void Reset();
  // The zero-time-out test: never waits.
  bool IsSet() const;
  // Blocks until the event is signalled; does not reset it.
  void Wait();

 private:
  mutable std::mutex mutex_;
  std::condition_variable signalled_;
  bool set_ = false;
};

}  // namespace ostrelo
