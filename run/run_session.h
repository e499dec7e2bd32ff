// One run's own state: its history, the record of what the window shows
// (backlog, owed template), its marks per publish and how it ended.
//
// The run's worker owns its session and is handed it as its WorkerContext;
// the run control only points at the current one. A worker that is still in
// its end message when the next run starts can therefore reach nothing but
// its own run: the state of the run after it lives in another session.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "algorithms/worker_context.h"
#include "run/frame_backlog.h"
#include "run/run_history.h"

namespace ostrelo {

class RunControl;

class RunSession final : public WorkerContext {
 public:
  RunSession(RunControl& control, int method) : control_(control), method_(method) {}
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  int Method() const { return method_; }

  // Each request goes to the run control, naming this session.
  void WorkerBegin() override;
  void WaitForStep() override;
  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override;
  int WorkerEnd(GridPtr grid) override;
  bool StopRequested() override;
  void ShowTemplate(const Template& cells) override;
  void EnterRunningState() override;
  void UseGreyPalette() override;
  void UseBinaryPalette() override;

  // Any thread.
  bool RanOutOfMemory() const { return ranOutOfMemory_.load(); }
  bool EndedByStop() const { return endedByStop_.load(); }
  std::vector<std::int64_t> MarkedPerPublish() const {
    std::lock_guard lock(markedMutex_);
    return markedPerPublish_;
  }

 private:
  friend class RunControl;

  RunControl& control_;
  const int method_;

  // The worker's alone.
  std::shared_ptr<RunHistory> history_;
  FrameBacklog backlog_;
  std::chrono::steady_clock::time_point lastShown_;
  std::chrono::steady_clock::time_point lastClockRead_;
  std::int64_t publishesPerClockRead_ = 1;
  std::int64_t publishesBeforeClock_ = 1;
  // A pass's template left out under fast forward, shown at the next pause.
  std::optional<Template> owedTemplate_;
  std::chrono::steady_clock::time_point lastTemplateShown_;
  bool showEveryPublish_ = false;
  // Inside WorkerEnd: the end is under way. Read by the window's thread,
  // which then no longer takes Stop or Fast forward for this run.
  std::atomic<bool> ending_{false};
  bool stopNoticed_ = false;  // the method has seen the Stop

  // Set by the window's thread: the working image shows something other
  // than the newest frame, so the next publish copies its whole grid.
  std::atomic<bool> wholeCatchUpOwed_{false};
  std::atomic<bool> ranOutOfMemory_{false};
  std::atomic<bool> endedByStop_{false};
  std::atomic<std::int64_t> publishes_{0};
  mutable std::mutex markedMutex_;
  std::vector<std::int64_t> markedPerPublish_;
};

}  // namespace ostrelo
