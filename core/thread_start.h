// The one way a thread is started: whatever escapes the thread's work, memory
// running out above all, becomes a call of its failure handler on that
// thread, so no thread can end the program with an uncaught exception.
#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace ostrelo {

enum class ThreadFailure { OutOfMemory, Other };

// Starts `work` on a new thread. If it throws, `onFailure` (when given) runs
// on that thread with what failed; anything `onFailure` throws in turn is
// dropped. Nothing when no thread could be had, or no memory to start one.
std::optional<std::thread> StartThread(std::function<void()> work,
                                       std::function<void(ThreadFailure)> onFailure = {});

}  // namespace ostrelo
