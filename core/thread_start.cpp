/*
 * Wraps the work in a noexcept lambda that owns both callables and turns an escaping exception
 * into one Report call on the new thread; a failed start comes back as nullopt, without a call of
 * the handler.
 */
#include "core/thread_start.h"

#include <new>
#include <system_error>
#include <utility>

namespace ostrelo {
namespace {

void Report(const std::function<void(ThreadFailure)>& onFailure, ThreadFailure failure) noexcept {
  if (!onFailure) return;
  try {
    onFailure(failure);
  } catch (...) {
    // The handler was the last word: nothing is left to tell.
  }
}

}  // namespace

std::optional<std::thread> StartThread(std::function<void()> work, std::function<void(ThreadFailure)> onFailure) {
  try {
    return std::thread([work = std::move(work), onFailure = std::move(onFailure)]() noexcept {
      try {
        // An empty `work` throws std::bad_function_call here, which is reported as Other.
        work();
      } catch (const std::bad_alloc&) {
        Report(onFailure, ThreadFailure::OutOfMemory);
      } catch (...) {
        Report(onFailure, ThreadFailure::Other);
      }
    });
  } catch (const std::system_error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace ostrelo
