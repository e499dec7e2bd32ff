// A run with every pause released at once and nothing shown, for timing the
// method bodies alone; it counts the grids they publish.
#pragma once

#include <cstdint>

#include "algorithms/worker_context.h"

namespace ostrelo::bench {

class FreeRunningContext : public WorkerContext {
 public:
  std::int64_t publishes = 0;

  void WorkerBegin() override {}
  void WaitForStep() override {}
  void PublishGrid(const PixelGrid&, const FrameChange&) override { ++publishes; }
  int WorkerEnd(GridPtr) override { return 0; }
  bool StopRequested() override { return false; }
  void ShowTemplate(const Template&) override {}
  void EnterRunningState() override {}
  void UseGreyPalette() override {}
  void UseBinaryPalette() override {}
};

}  // namespace ostrelo::bench
