// Pruning a skeleton's spurs to a length L: while some end–junction branch
// is shorter than L, the shortest goes (ties: the one whose end pixel comes
// first in row-major order), all its pixels but its junction pixel, and the
// graph is built again. Other branch types are never pruned, so components
// and loops stay as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "algorithms/skeleton_graph.h"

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

}  // namespace ostrelo
