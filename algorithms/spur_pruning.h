// Pruning a skeleton's spurs to a length L: while some end–junction branch
// is shorter than L, the shortest goes (ties: the one whose end pixel comes
// first in row-major order), all its pixels but its junction pixel, and the
// graph is built again. Other branch types are never pruned, so components
// and loops stay as they were.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "algorithms/skeleton_graph.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

struct SpurRemoval {
  std::vector<GridCell> pixels;  // from the end pixel towards the junction, which stays
  StepCount length;              // the branch's, its junction pixel included
};

// The removals in the order they happen. Taking pixels away never adds an
// edge between the pixels left and lowers only the degree of the junction
// pixel a spur hung from, so only the spurs meeting that junction can
// change, and only by growing; each candidate is walked again when it comes
// up, instead of the whole graph being rebuilt.
std::vector<SpurRemoval> PlanPruning(const PixelSet& skeleton, double limit);

// The pixels of `skeleton` that are left after `removals`.
PixelSet PixelsLeft(const PixelSet& skeleton, const std::vector<SpurRemoval>& removals);

// Prunes `grid`'s object pixels to `limit` as steps of a run: each removal
// is a step that shows its spur marked, the spur before it gone; a last step
// shows the result. No spur, no step. A stop leaves the spurs not yet
// removed. Returns how many spurs went.
std::int64_t PublishPruning(PixelGrid& grid, double limit, WorkerContext& run);

// Hands everything to `inner`, but when the method ends prunes its grid step
// by step (PublishPruning) before the run ends with it.
class PruningContext : public WorkerContext {
 public:
  // `report`, when given, learns the count before the run ends, so whoever
  // waits for the end reads it.
  PruningContext(WorkerContext& inner, double limit, std::atomic<std::int64_t>* report = nullptr)
      : inner_(inner), limit_(limit), report_(report) {}
  std::int64_t Pruned() const { return pruned_; }

  void WorkerBegin() override { inner_.WorkerBegin(); }
  void WaitForStep() override { inner_.WaitForStep(); }
  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override { inner_.PublishGrid(grid, change); }
  int WorkerEnd(GridPtr grid) override;
  bool StopRequested() override { return inner_.StopRequested(); }
  void ShowTemplate(const Template& cells) override { inner_.ShowTemplate(cells); }
  void EnterRunningState() override { inner_.EnterRunningState(); }
  void UseGreyPalette() override { inner_.UseGreyPalette(); }
  void UseBinaryPalette() override { inner_.UseBinaryPalette(); }

 private:
  WorkerContext& inner_;
  double limit_;
  std::atomic<std::int64_t>* report_ = nullptr;
  std::int64_t pruned_ = 0;
};

}  // namespace ostrelo
