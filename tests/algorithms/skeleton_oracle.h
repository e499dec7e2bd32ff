// The skeleton's analysis and pruning written plainly from their
// definitions, on whole-picture arrays, as the oracle of the differential
// tests: every edge listed, branches walked edge by edge, widths by looking
// at every background pixel, pruning by analysing everything again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "algorithms/skeleton_graph.h"

namespace ostrelo::test {

using Drawing = std::vector<std::string>;  // '#' in S, '.' not

// The points are collected row by row. The width is taken from the first row, so the rows should
// be equally long; a drawing without rows gives a 0 x 0 set.
inline PixelSet SetOf(const Drawing& s) {
  std::vector<GridCell> points;
  for (std::size_t r = 0; r < s.size(); ++r) {
    for (std::size_t c = 0; c < s[r].size(); ++c) {
      if (s[r][c] == '#') points.push_back({static_cast<std::int32_t>(r), static_cast<std::int32_t>(c)});
    }
  }
  const auto rows = static_cast<std::int32_t>(s.size());
  return PixelSet(rows, rows ? static_cast<std::int32_t>(s[0].size()) : 0, std::move(points));
}

// The first end (y1, x1) is never after the second in row-then-column order. Types are 0 for end
// to end, 1 for end to junction, 2 for junction to junction and 3 for a cycle.
struct PlainBranch {
  std::int64_t skeleton = 0;
  int type = 0;
  std::int64_t straight = 0;
  std::int64_t diagonal = 0;
  double euclidean = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int64_t pixels = 0;
  std::optional<std::tuple<double, double, double>> width;  // mean, min, max
  std::set<std::pair<int, int>> cells;                       // (row, col)
};

struct PlainAnalysis {
  std::int64_t skeletonPixels = 0, components = 0, loops = 0, ends = 0, junctions = 0, junctionPixels = 0,
               isolated = 0, cycles = 0, edges = 0;
  std::vector<PlainBranch> branches;
};

// The constructor numbers the pixels row by row and lists their edges once; everything later reads
// this graph without changing it. Prune therefore builds a new one after each removal.
class PlainSkeleton {
 public:
  explicit PlainSkeleton(const Drawing& s) : s_(s), rows_(static_cast<int>(s.size())), cols_(rows_ ? static_cast<int>(s[0].size()) : 0) {
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        if (In(r, c)) id_[{r, c}] = static_cast<int>(cell_.size()), cell_.push_back({r, c});
      }
    }
    adjacent_.resize(cell_.size());
    for (std::size_t i = 0; i < cell_.size(); ++i) {
      const auto [r, c] = cell_[i];
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          if ((dr == 0 && dc == 0) || !In(r + dr, c + dc)) continue;
          const bool diagonal = dr != 0 && dc != 0;
          // A diagonal is an edge just when neither cell beside it is in S, since otherwise two
          // straight steps join the same pixels. With (0,0), (1,0) and (1,1) set, (0,0)-(1,1) is
          // dropped. This leaves a pixel at most 4 edges.
          if (diagonal && (In(r + dr, c) || In(r, c + dc))) continue;
          adjacent_[i].push_back({id_[{r + dr, c + dc}], diagonal});
        }
      }
    }
  }

  bool In(int r, int c) const {
    return r >= 0 && r < rows_ && c >= 0 && c < cols_ && s_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#';
  }
  int Degree(int i) const { return static_cast<int>(adjacent_[static_cast<std::size_t>(i)].size()); }

  // `frame0`: '.' background, anything else object; empty for no widths.
  PlainAnalysis Analyze(const Drawing& frame0) const {
    PlainAnalysis out;
    const int n = static_cast<int>(cell_.size());
    out.skeletonPixels = n;
    std::vector<int> component(cell_.size(), -1);
    for (int start = 0; start < n; ++start) {  // 8-connected, row-major
      if (component[static_cast<std::size_t>(start)] >= 0) continue;
      std::vector<int> stack = {start};
      component[static_cast<std::size_t>(start)] = static_cast<int>(out.components);
      while (!stack.empty()) {
        const auto [r, c] = cell_[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            // Plain 8-neighbours serve here instead of edges. The components are the same, because
            // a dropped diagonal is always bridged by the pixel beside it.
            if (!In(r + dr, c + dc)) continue;
            const int j = id_.at({r + dr, c + dc});
            if (component[static_cast<std::size_t>(j)] < 0) {
              component[static_cast<std::size_t>(j)] = static_cast<int>(out.components);
              stack.push_back(j);
            }
          }
        }
      }
      ++out.components;
    }
    std::vector<int> junctionOf(cell_.size());
    std::iota(junctionOf.begin(), junctionOf.end(), 0);
    // Follows the links to the pixel that stands for its whole junction; a pixel linked to itself
    // is such a root.
    const auto find = [&](int x) {
      while (junctionOf[static_cast<std::size_t>(x)] != x) x = junctionOf[static_cast<std::size_t>(x)];
      return x;
    };
    for (int i = 0; i < n; ++i) {
      out.edges += Degree(i);
      if (Degree(i) == 0) ++out.isolated;
      if (Degree(i) == 1) ++out.ends;
      if (Degree(i) >= 3) {
        ++out.junctionPixels;
        for (const auto& [j, diagonal] : adjacent_[static_cast<std::size_t>(i)]) {
          // Neighbouring pixels of degree 3 or more belong to one junction, so their roots are
          // joined.
          if (Degree(j) >= 3) junctionOf[static_cast<std::size_t>(find(i))] = find(j);
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      if (Degree(i) >= 3 && find(i) == i) ++out.junctions;
    }
    // Each edge was counted from both of its pixels.
    out.edges /= 2;
    // Euler's formula for graphs: a 2 x 2 block has 4 edges, 4 pixels and 1 component, so 4 - 4 +
    // 1 = 1 loop.
    out.loops = out.edges - n + out.components;

    std::set<std::pair<int, int>> used;  // edges as (smaller id, larger id)
    const auto edge = [](int a, int b) { return std::pair(std::min(a, b), std::max(a, b)); };
    const auto isNode = [&](int i) { return Degree(i) == 1 || Degree(i) >= 3; };
    // Extends a path of two pixels, whose edge is already marked used, up to a node or back to its
    // start. A pixel on the way has degree 2 and was entered by one edge, so exactly one unused
    // edge leads on.
    const auto walk = [&](std::vector<int> path) {
      while (true) {
        const int here = path.back();
        if (isNode(here) || (path.size() > 1 && here == path.front())) return path;
        for (const auto& [j, diagonal] : adjacent_[static_cast<std::size_t>(here)]) {
          if (!used.count(edge(here, j))) {
            used.insert(edge(here, j));
            path.push_back(j);
            break;
          }
        }
      }
    };
    for (int i = 0; i < n; ++i) {
      if (!isNode(i)) continue;
      for (const auto& [j, diagonal] : adjacent_[static_cast<std::size_t>(i)]) {
        // The branch was already walked from its other end, or this edge closed a loop on this
        // same junction.
        if (used.count(edge(i, j))) continue;
        used.insert(edge(i, j));
        if (Degree(i) >= 3 && Degree(j) >= 3) continue;  // inside one junction
        out.branches.push_back(Describe(walk({i, j}), component, frame0));
      }
    }
    // Once all nodes are done, just closed loops of degree-2 pixels have unused edges. This pass
    // must come second, or it would start in the middle of ordinary branches.
    for (int i = 0; i < n; ++i) {
      for (const auto& [j, diagonal] : adjacent_[static_cast<std::size_t>(i)]) {
        if (used.count(edge(i, j))) continue;
        used.insert(edge(i, j));
        out.branches.push_back(Describe(walk({i, j}), component, frame0));
        // Describe sees no junction at either end and says 0, so the type is set here.
        out.branches.back().type = 3;
        ++out.cycles;
      }
    }
    return out;
  }

  // Removes the shortest end–junction branch below `limit` until none is
  // left, analysing everything again each time; the removals in order.
  static std::vector<std::set<std::pair<int, int>>> Prune(Drawing& s, double limit) {
    std::vector<std::set<std::pair<int, int>>> removed;
    while (true) {
      const PlainSkeleton graph(s);
      const PlainAnalysis analysis = graph.Analyze({});
      const PlainBranch* shortest = nullptr;
      std::pair<int, int> shortestEnd;
      for (const PlainBranch& branch : analysis.branches) {
        const double length = static_cast<double>(branch.straight) + static_cast<double>(branch.diagonal) * std::sqrt(2.0);
        // The limit is strict: a branch exactly as long as the limit stays.
        if (branch.type != 1 || !(length < limit)) continue;
        const std::pair end = graph.Degree(graph.id_.at({branch.y1, branch.x1})) == 1 ? std::pair(branch.y1, branch.x1)
                                                                                       : std::pair(branch.y2, branch.x2);
        // Distinct counts of steps never give equal doubles at these sizes.
        const auto key = [](const PlainBranch& b, std::pair<int, int> e) {
          return std::tuple(static_cast<double>(b.straight) + static_cast<double>(b.diagonal) * std::sqrt(2.0), e);
        };
        // Equal lengths are settled by the row and then the column of the free end, so the order
        // of removal is fixed.
        if (!shortest || key(branch, end) < key(*shortest, shortestEnd)) shortest = &branch, shortestEnd = end;
      }
      if (!shortest) return removed;
      std::set<std::pair<int, int>> gone;
      for (const auto& [r, c] : shortest->cells) {
        // The junction pixel stays, as other branches still use it. The graph keeps its own copy
        // of the drawing, so clearing cells of `s` in this loop does not alter the degrees being
        // read.
        if (graph.Degree(graph.id_.at({r, c})) < 3) {
          gone.insert({r, c});
          s[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '.';
        }
      }
      removed.push_back(gone);
    }
  }

 private:
  PlainBranch Describe(const std::vector<int>& path, const std::vector<int>& component, const Drawing& frame0) const {
    PlainBranch b;
    const auto [ra, ca] = cell_[static_cast<std::size_t>(path.front())];
    const auto [rb, cb] = cell_[static_cast<std::size_t>(path.back())];
    // Puts the ends in row-then-column order, so the result does not depend on which end the walk
    // began at.
    const bool aFirst = std::pair(ra, ca) <= std::pair(rb, cb);
    b.y1 = aFirst ? ra : rb, b.x1 = aFirst ? ca : cb, b.y2 = aFirst ? rb : ra, b.x2 = aFirst ? cb : ca;
    const bool junctionA = Degree(path.front()) >= 3;
    const bool junctionB = Degree(path.back()) >= 3;
    b.type = junctionA && junctionB ? 2 : junctionA || junctionB ? 1 : 0;
    b.skeleton = component[static_cast<std::size_t>(path.front())];
    for (std::size_t k = 0; k < path.size(); ++k) {
      // A set counts the repeated start of a closed path once: the 2 x 2 block has a path of 5
      // entries but 4 pixels.
      b.cells.insert(cell_[static_cast<std::size_t>(path[k])]);
      if (k == 0) continue;
      const auto [r0, c0] = cell_[static_cast<std::size_t>(path[k - 1])];
      const auto [r1, c1] = cell_[static_cast<std::size_t>(path[k])];
      (r0 != r1 && c0 != c1 ? b.diagonal : b.straight) += 1;
    }
    b.pixels = static_cast<std::int64_t>(b.cells.size());
    b.euclidean = std::hypot(b.x2 - b.x1, b.y2 - b.y1);
    bool anyBackground = false;
    std::vector<double> widths;
    for (const auto& [r, c] : b.cells) {
      double nearest = INFINITY;
      for (std::size_t br = 0; br < frame0.size(); ++br) {
        for (std::size_t bc = 0; bc < frame0[br].size(); ++bc) {
          if (frame0[br][bc] != '.') continue;
          anyBackground = true;
          nearest = std::min(nearest, std::hypot(static_cast<double>(br) - r, static_cast<double>(bc) - c));
        }
      }
      // Distances run from centre to centre, so a line one pixel wide, with background at distance
      // 1, gets 2 * 1 - 1 = 1. With no background the values are infinite and are dropped below.
      widths.push_back(2 * nearest - 1);
    }
    if (anyBackground) {
      b.width = std::tuple(std::accumulate(widths.begin(), widths.end(), 0.0) / static_cast<double>(widths.size()),
                           *std::min_element(widths.begin(), widths.end()), *std::max_element(widths.begin(), widths.end()));
    }
    return b;
  }

  Drawing s_;
  int rows_;
  int cols_;
  // The inverse of cell_: from (row, col) to the pixel's number.
  std::map<std::pair<int, int>, int> id_;
  std::vector<std::pair<int, int>> cell_;
  // For each pixel, its neighbours' numbers and whether the step to them is diagonal.
  std::vector<std::vector<std::pair<int, bool>>> adjacent_;
};

}  // namespace ostrelo::test
