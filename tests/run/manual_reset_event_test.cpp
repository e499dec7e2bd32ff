// The manual-reset event: stays signalled until reset, and a wait neither
// consumes it nor returns before it is signalled.
#include "run/manual_reset_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrelo {
namespace {

TEST(ManualResetEvent, StaysSignalledUntilReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.IsSet());
  event.Set();
  event.Wait();  // returns at once and leaves the event signalled
  EXPECT_TRUE(event.IsSet());
  event.Set();
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST(ManualResetEvent, WaitReturnsOnceAnotherThreadSetsIt) {
  ManualResetEvent event;
  ManualResetEvent waiterDone;
  std::thread waiter([&] {
    event.Wait();
    waiterDone.Set();
  });
  EXPECT_FALSE(waiterDone.IsSet() && !event.IsSet());
  event.Set();
  waiter.join();
  EXPECT_TRUE(waiterDone.IsSet());
  EXPECT_TRUE(event.IsSet());
}

}  // namespace
}  // namespace ostrelo
