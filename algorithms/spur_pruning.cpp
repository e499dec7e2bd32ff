/*
 * Plans which short spurs of a skeleton go, and plays that plan back on a grid as steps of a run.
 * PlanPruning keeps the candidates in a queue, shortest first, and takes pixels out of a
 * SkeletonGraph as it goes, never touching the picture. PublishPruning takes a snapshot of the
 * grid's object pixels, plans on that and only then writes to the grid. PruningContext calls it
 * when the method hands over its grid, before passing the end on.
 */
#include "algorithms/spur_pruning.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

namespace ostrelo {
namespace {

struct Spur {
  StepCount length;
  std::int64_t end = 0;  // index of its end pixel: row-major order

  // Used through std::greater, which turns the priority queue round: its top is the shortest spur,
  // and among equals the one with the lowest end index.
  bool operator>(const Spur& other) const {
    if (length != other.length) return length > other.length;
    return end > other.end;
  }
};

struct Walk {
  std::vector<std::int64_t> pixels;  // end first, the node reached last
  StepCount length;
  bool reachesJunction = false;
};

// From an end pixel along degree-2 pixels to the next node pixel.
Walk WalkFromEnd(const SkeletonGraph& graph, std::int64_t end) {
  Walk walk;
  walk.pixels.push_back(end);
  std::array<std::int64_t, 4> next{};
  std::int64_t previous = -1;
  std::int64_t current = end;
  while (true) {
    const int degree = graph.Neighbours(current, next);
    // The start has degree 1 itself and must not end the walk. Stopping at another end leaves
    // reachesJunction false, so a plain line is never a spur.
    if (current != end && degree != 2) {
      walk.reachesJunction = degree >= 3;
      return walk;
    }
    if (degree == 0) return walk;  // cannot happen for an end; kept safe
    // No index is -1, so the first step takes next[0], the end's only neighbour.
    const std::int64_t following = next[0] == previous ? next[1] : next[0];
    walk.length = walk.length + StepBetween(graph.Pixels().Point(current), graph.Pixels().Point(following));
    walk.pixels.push_back(following);
    previous = current;
    current = following;
  }
}

}  // namespace

std::vector<SpurRemoval> PlanPruning(const PixelSet& skeleton, double limit) {
  SkeletonGraph graph(skeleton);
  std::priority_queue<Spur, std::vector<Spur>, std::greater<>> candidates;
  for (std::int64_t i = 0; i < skeleton.Size(); ++i) {
    if (graph.Degree(i) != 1) continue;
    const Walk walk = WalkFromEnd(graph, i);
    if (walk.reachesJunction && ShorterThan(walk.length, limit)) candidates.push({walk.length, i});
  }
  std::vector<SpurRemoval> removals;
  while (!candidates.empty()) {
    const Spur spur = candidates.top();
    candidates.pop();
    if (!graph.Present(spur.end)) continue;
    const Walk walk = WalkFromEnd(graph, spur.end);
    // Dropped for good, since spurs only grow. Say arms of 2 and 3 steps meet a third of 10 that
    // leads to another junction, with limit 4: once the 2 goes, the junction is a chain pixel and
    // the 3 has become 13.
    if (!walk.reachesJunction || !ShorterThan(walk.length, limit)) continue;
    if (walk.length != spur.length) {
      // It grew when its junction lost a branch: back in line at its length.
      candidates.push({walk.length, spur.end});
      continue;
    }
    SpurRemoval removal;
    removal.length = walk.length;
    // Stops before the last pixel, the junction's, which other branches still need.
    for (std::size_t k = 0; k + 1 < walk.pixels.size(); ++k) {
      graph.Remove(walk.pixels[k]);
      removal.pixels.push_back(skeleton.Point(walk.pixels[k]));
    }
    removals.push_back(std::move(removal));
  }
  return removals;
}

PixelSet PixelsLeft(const PixelSet& skeleton, const std::vector<SpurRemoval>& removals) {
  std::vector<GridCell> gone;
  for (const SpurRemoval& removal : removals) gone.insert(gone.end(), removal.pixels.begin(), removal.pixels.end());
  const auto rowMajor = [](const GridCell& a, const GridCell& b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); };
  // std::set_difference needs both lists in the same order, and the removals come in walking
  // order. Its output is then row-major too, as the PixelSet constructor requires.
  std::sort(gone.begin(), gone.end(), rowMajor);
  std::vector<GridCell> left;
  left.reserve(skeleton.Points().size() - std::min(skeleton.Points().size(), gone.size()));
  std::set_difference(skeleton.Points().begin(), skeleton.Points().end(), gone.begin(), gone.end(),
                      std::back_inserter(left), rowMajor);
  return PixelSet(skeleton.Rows(), skeleton.Cols(), std::move(left));
}

std::int64_t PublishPruning(PixelGrid& grid, double limit, WorkerContext& run) {
  const PixelSet skeleton =
      PixelSet::ObjectPixels(grid.rows, grid.cols, [&grid](std::int32_t r) { return grid[r]; });
  const std::vector<SpurRemoval> removals = PlanPruning(skeleton, limit);
  if (removals.empty()) return 0;
  const auto publish = [&](std::span<const GridCell> marked, bool swept) {
    FrameChange change = FrameChange::Marks(marked, swept);
    change.stage = FrameStage::Pruning;
    run.PublishGrid(grid, change);
  };
  const SpurRemoval* previous = nullptr;
  std::int64_t removed = 0;
  // Each step clears the spur marked before and marks the next, so three spurs take four steps.
  // `previous` points into `removals`, which must not change meanwhile.
  for (const SpurRemoval& removal : removals) {
    run.WaitForStep();
    if (run.StopRequested()) break;
    if (previous) {
      for (const GridCell& cell : previous->pixels) grid[cell.row][cell.col] = PIXEL_BACKGROUND;
      // Counted when erased, not when marked, so a spur put back after a stop is not included.
      ++removed;
    }
    for (const GridCell& cell : removal.pixels) grid[cell.row][cell.col] = PIXEL_MARKED;
    publish(removal.pixels, previous != nullptr);
    previous = &removal;
  }
  // The last spur marked goes in a step of its own; after a stop it stays.
  if (previous) {
    run.WaitForStep();
    // Asked once, so that the whole spur and the count follow the same answer.
    const bool stopped = run.StopRequested();
    for (const GridCell& cell : previous->pixels) grid[cell.row][cell.col] = stopped ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    if (!stopped) {
      ++removed;
      publish({}, true);
    }
  }
  return removed;
}

int PruningContext::WorkerEnd(GridPtr grid) {
  if (grid && !inner_.StopRequested()) pruned_ = PublishPruning(*grid, limit_, inner_);
  if (report_) report_->store(pruned_);
  // Comes last: the grid is given away here, and pruning needs it before that.
  return inner_.WorkerEnd(std::move(grid));
}

}  // namespace ostrelo
