/*
 * Checks that an exception escaping a thread's work reaches a handler as a ThreadFailure instead
 * of ending the process through std::terminate. Each case starts a thread, joins it and then
 * compares what the handler recorded with the expected failure, where nullopt means the handler
 * was not called.
 */
#include "core/thread_start.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ostrelo {
namespace {

struct FailureCase {
  const char* name;
  std::function<void()> work;
  std::optional<ThreadFailure> failure;
};

TEST(StartThreadTest, AnEscapingFailureBecomesACallOnTheThreadNotAnAbort) {
  const FailureCase cases[] = {
      {"finishes", [] {}, std::nullopt},
      {"out of memory", [] { throw std::bad_alloc(); }, ThreadFailure::OutOfMemory},
      {"other", [] { throw std::runtime_error("x"); }, ThreadFailure::Other},
      {"not an exception", [] { throw 3; }, ThreadFailure::Other},
  };
  for (const FailureCase& c : cases) {
    std::optional<ThreadFailure> seen;
    std::thread::id handlerThread;
    std::optional<std::thread> thread = StartThread(c.work, [&](ThreadFailure failure) {
      seen = failure;
      handlerThread = std::this_thread::get_id();
    });
    ASSERT_TRUE(thread) << c.name;
    // Taken before join, after which the thread object no longer holds the id.
    const std::thread::id id = thread->get_id();
    thread->join();
    // The handler writes seen on the other thread; join makes reading it here free of a race.
    EXPECT_EQ(seen, c.failure) << c.name;
    if (seen) {
      EXPECT_EQ(handlerThread, id) << c.name;
    }
  }
}

TEST(StartThreadTest, AFailingHandlerOrNoHandlerStillEndsTheThreadQuietly) {
  std::optional<std::thread> bare = StartThread([] { throw std::bad_alloc(); });
  ASSERT_TRUE(bare);
  bare->join();
  std::optional<std::thread> failingHandler =
      StartThread([] { throw std::bad_alloc(); }, [](ThreadFailure) { throw std::bad_alloc(); });
  ASSERT_TRUE(failingHandler);
  failingHandler->join();
}

}  // namespace
}  // namespace ostrelo
