/*
 * Turns the object pixels of a picture into a graph and measures its ends, junctions, branches and
 * loops. PixelSet finds a pixel's index from its row and column, SkeletonGraph derives edges from
 * those lookups when asked, and Analyzer works on the indices, so comparing two indices compares
 * row-major positions. AnalyzeSkeleton goes in a fixed order: degrees, components and nodes, then
 * walks from the nodes, and last the cycles, made of what the walks left unvisited.
 * SquaredDistancesToBackground is a separate step whose result can be passed in to give the
 * branches widths.
 */
#include "algorithms/skeleton_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ostrelo {

double StepCount::Pixels() const {
  return static_cast<double>(straight) + static_cast<double>(diagonal) * std::numbers::sqrt2;
}

// For 7 straight against 5 diagonal steps p = 7 and q = 5: 49 > 50 fails, so 7 is the shorter
// (5·√2 is about 7.07). Past the first test the two can't be equal, because √2 is irrational.
std::strong_ordering StepCount::operator<=>(const StepCount& other) const {
  // Sign of p − q·√2 with p = a1 − a2, q = b2 − b1. Counts stay far below
  // 2^31 (two edges per pixel of the largest picture), so squares fit.
  const std::int64_t p = straight - other.straight;
  const std::int64_t q = other.diagonal - diagonal;
  // Must come before the next two tests, which both accept p = q = 0.
  if (p == 0 && q == 0) return std::strong_ordering::equal;
  if (p >= 0 && q <= 0) return std::strong_ordering::greater;
  if (p <= 0 && q >= 0) return std::strong_ordering::less;
  // Same signs: compare p² with 2q²; both negative flips the answer.
  const bool squareWins = p * p > 2 * q * q;
  return (p > 0) == squareWins ? std::strong_ordering::greater : std::strong_ordering::less;
}

// Strict: a length equal to the limit is not shorter.
bool ShorterThan(const StepCount& length, double limit) {
  const long double value =
      static_cast<long double>(length.straight) + static_cast<long double>(length.diagonal) * std::sqrt(2.0L);
  return value < static_cast<long double>(limit);
}

PixelSet::PixelSet(std::int32_t rows, std::int32_t cols, std::vector<GridCell> points)
    : rows_(rows), cols_(cols), points_(std::move(points)), rowStart_(static_cast<std::size_t>(rows) + 1, 0) {
  // Counts each row one slot late, so that the running sum leaves each row's start in its own
  // slot. With 3 rows and points in rows 0, 0 and 2 the counts 0, 2, 0, 1 become 0, 2, 2, 3; row 1
  // is then the empty range [2, 2).
  for (const GridCell& point : points_) ++rowStart_[static_cast<std::size_t>(point.row) + 1];
  for (std::size_t r = 1; r < rowStart_.size(); ++r) rowStart_[r] += rowStart_[r - 1];
}

PixelSet PixelSet::ObjectPixels(std::int32_t rows, std::int32_t cols, const RowReader& readRow) {
  std::vector<GridCell> points;
  for (std::int32_t r = 0; r < rows; ++r) {
    // The pointer is used only until the next readRow call, so a reader may reuse one buffer.
    const std::uint8_t* row = readRow(r);
    for (std::int32_t c = 0; c < cols; ++c) {
      if (row[c] == PIXEL_OBJECT) points.push_back({r, c});
    }
  }
  return PixelSet(rows, cols, std::move(points));
}

std::pair<std::int64_t, std::int64_t> PixelSet::RowRange(std::int32_t row) const {
  // Lets callers probe the rows just above and below the picture. It also keeps a
  // default-constructed set, which has no offsets, from being indexed.
  if (row < 0 || row >= rows_) return {0, 0};
  return {rowStart_[static_cast<std::size_t>(row)], rowStart_[static_cast<std::size_t>(row) + 1]};
}

std::int64_t PixelSet::IndexOf(std::int32_t row, std::int32_t col) const {
  const auto [first, last] = RowRange(row);
  const auto begin = points_.begin() + first;
  const auto end = points_.begin() + last;
  // Relies on the columns rising within a row. A column outside the picture is simply not found.
  const auto found = std::lower_bound(begin, end, col, [](const GridCell& p, std::int32_t c) { return p.col < c; });
  if (found == end || found->col != col) return -1;
  return found - points_.begin();
}

// Keeps a reference to `pixels`, which must outlive the graph. Removing a pixel only clears its
// flag, so indices stay valid.
SkeletonGraph::SkeletonGraph(const PixelSet& pixels)
    : pixels_(pixels), present_(static_cast<std::size_t>(pixels.Size()), 1) {}

std::int64_t SkeletonGraph::IndexOf(std::int32_t row, std::int32_t col) const {
  const std::int64_t index = pixels_.IndexOf(row, col);
  return index >= 0 && Present(index) ? index : -1;
}

// Four slots are enough: each side present rules out the two diagonals next to it, so a diagonal
// only ever takes the place of missing sides. Slots from the returned count on are left untouched.
int SkeletonGraph::Neighbours(std::int64_t index, std::array<std::int64_t, 4>& out) const {
  const GridCell p = pixels_.Point(index);
  const std::int64_t north = IndexOf(p.row - 1, p.col);
  const std::int64_t south = IndexOf(p.row + 1, p.col);
  const std::int64_t west = IndexOf(p.row, p.col - 1);
  const std::int64_t east = IndexOf(p.row, p.col + 1);
  int count = 0;
  for (const std::int64_t side : {north, east, south, west}) {
    if (side >= 0) out[static_cast<std::size_t>(count++)] = side;
  }
  // A diagonal neighbour is joined only when both pixels between are missing.
  const auto diagonal = [&](std::int32_t dr, std::int32_t dc, std::int64_t vertical, std::int64_t horizontal) {
    // With pixels (0,0), (0,1) and (1,1), the east neighbour of (0,0) blocks its diagonal to
    // (1,1), leaving two edges in a row. Seen from (1,1) the same pixel blocks it, so edges are
    // the same from both ends.
    if (vertical >= 0 || horizontal >= 0) return;
    const std::int64_t corner = IndexOf(p.row + dr, p.col + dc);
    if (corner >= 0) out[static_cast<std::size_t>(count++)] = corner;
  };
  diagonal(-1, 1, north, east);
  diagonal(1, 1, south, east);
  diagonal(1, -1, south, west);
  diagonal(-1, -1, north, west);
  return count;
}

int SkeletonGraph::Degree(std::int64_t index) const {
  std::array<std::int64_t, 4> unused{};
  return Neighbours(index, unused);
}

// Expects neighbouring pixels; it does not check that they touch.
StepCount StepBetween(const GridCell& a, const GridCell& b) {
  return a.row == b.row || a.col == b.col ? StepCount{1, 0} : StepCount{0, 1};
}

std::optional<std::vector<std::int64_t>> SquaredDistancesToBackground(const PixelSet& pixels,
                                                                      const RowReader& frame0) {
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  const std::int32_t rows = pixels.Rows();
  const std::int32_t cols = pixels.Cols();
  std::vector<std::int64_t> best(static_cast<std::size_t>(pixels.Size()), kNone);
  // The nearest background pixel lies at or above a pixel's row or at or
  // below it; in each column the nearest one on that side is the one to
  // try, so each sweep keeps one row per column.
  std::vector<std::int32_t> lastRow(static_cast<std::size_t>(cols));
  bool anyBackground = false;
  const auto sweep = [&](std::int32_t firstRow, std::int32_t step) {
    std::fill(lastRow.begin(), lastRow.end(), -1);
    // Tells which entries of lastRow are real; the -1 filled in above is never used as a row.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(cols), 0);
    for (std::int32_t r = firstRow; r >= 0 && r < rows; r += step) {
      // The row's background is recorded before its pixels are measured, so a background pixel in
      // the same row counts with dy = 0.
      const std::uint8_t* row = frame0(r);
      for (std::int32_t c = 0; c < cols; ++c) {
        if (row[c] == PIXEL_BACKGROUND) {
          lastRow[static_cast<std::size_t>(c)] = r;
          seen[static_cast<std::size_t>(c)] = 1;
          anyBackground = true;
        }
      }
      const auto [first, last] = pixels.RowRange(r);
      for (std::int64_t i = first; i < last; ++i) {
        const std::int32_t x = pixels.Point(i).col;
        std::int64_t& found = best[static_cast<std::size_t>(i)];
        const auto tryColumn = [&](std::int32_t c) {
          if (!seen[static_cast<std::size_t>(c)]) return;
          // Negative in the upward sweep, which does no harm as it is squared.
          const std::int64_t dy = r - lastRow[static_cast<std::size_t>(c)];
          const std::int64_t dx = x - c;
          found = std::min(found, dx * dx + dy * dy);
        };
        for (std::int64_t d = 0; x - d >= 0 || x + d < cols; ++d) {
          // Columns at offset d or more give at least d², so none can improve on `found`. With
          // found = 4 the offsets 0 and 1 are tried and the search ends at 2.
          if (found != kNone && d * d >= found) break;
          if (x - d >= 0) tryColumn(static_cast<std::int32_t>(x - d));
          if (d > 0 && x + d < cols) tryColumn(static_cast<std::int32_t>(x + d));
        }
      }
    }
  };
  sweep(0, 1);
  // Starts from the distances of the first sweep, so its column searches can stop earlier.
  sweep(rows - 1, -1);
  // One background pixel anywhere is enough to give every pixel a distance, since one of the two
  // sweeps passes it before or at that pixel's row. Without any, kNone would be left in the
  // result.
  if (!anyBackground) return std::nullopt;
  return best;
}

namespace {

class Analyzer {
 public:
  Analyzer(const PixelSet& pixels, const std::vector<std::int64_t>* squaredDistances)
      : pixels_(pixels), graph_(pixels), squaredDistances_(squaredDistances) {}

  // Good for one call: it moves the result out and leaves the counters as they are. LabelNodes
  // reads the degrees and components, and the walks read the node labels, so the order of the
  // steps matters.
  SkeletonAnalysis Run() {
    const std::int64_t n = pixels_.Size();
    degree_.resize(static_cast<std::size_t>(n));
    std::int64_t degreeSum = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      degree_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(graph_.Degree(i));
      degreeSum += degree_[static_cast<std::size_t>(i)];
    }
    LabelComponents();
    LabelNodes();
    visited_.assign(static_cast<std::size_t>(n), 0);
    for (std::int64_t i = 0; i < n; ++i) {
      if (IsNode(i)) WalkFrom(i);
    }
    // A degree-2 pixel still unvisited lies on a closed ring without a node, as any chain that
    // meets a node was walked from there.
    for (std::int64_t i = 0; i < n; ++i) {
      if (DegreeOf(i) == 2 && !visited_[static_cast<std::size_t>(i)]) AddCycle(i);
    }
    SkeletonSummary& summary = result_.summary;
    summary.skeletonPixels = n;
    summary.components = components_;
    // Edges minus pixels plus components; the degree sum counts each edge twice. Four pixels in a
    // 2x2 block have degree 2 each: 8 / 2 − 4 + 1 = 1 loop.
    summary.loops = degreeSum / 2 - n + components_;
    summary.branches = static_cast<std::int64_t>(result_.branches.size());
    for (const Branch& branch : result_.branches) {
      summary.totalLength = summary.totalLength + branch.length;
      if (branch.type == BranchType::Cycle) ++summary.cycles;
    }
    // Only branches move. Their node numbers point into `nodes`, which keeps its order.
    std::sort(result_.branches.begin(), result_.branches.end(), TableOrder);
    return std::move(result_);
  }

 private:
  // Two branches can join the same two pixels with equal lengths, so the path decides last.
  // Without it their order would be up to std::sort, which is not stable.
  static bool TableOrder(const Branch& a, const Branch& b) {
    const auto key = [](const Branch& x) {
      return std::tuple(x.first.row, x.first.col, x.second.row, x.second.col);
    };
    if (key(a) != key(b)) return key(a) < key(b);
    if (a.length != b.length) return a.length < b.length;
    return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
                                        [](const GridCell& p, const GridCell& q) {
                                          return std::tie(p.row, p.col) < std::tie(q.row, q.col);
                                        });
  }

  int DegreeOf(std::int64_t i) const { return degree_[static_cast<std::size_t>(i)]; }
  // Leaves out degree 0: an isolated pixel gets a node in LabelNodes but has no branch to walk.
  bool IsNode(std::int64_t i) const { return DegreeOf(i) == 1 || DegreeOf(i) >= 3; }
  bool IsJunctionPixel(std::int64_t i) const { return DegreeOf(i) >= 3; }

  // Flood fill with its own stack instead of recursion, whose depth would grow with the skeleton.
  // Components are numbered by their first pixel in row-major order.
  void LabelComponents() {
    component_.assign(static_cast<std::size_t>(pixels_.Size()), -1);
    std::vector<std::int64_t> stack;
    std::array<std::int64_t, 4> next{};
    for (std::int64_t start = 0; start < pixels_.Size(); ++start) {
      if (component_[static_cast<std::size_t>(start)] >= 0) continue;
      component_[static_cast<std::size_t>(start)] = components_;
      stack.push_back(start);
      while (!stack.empty()) {
        const std::int64_t i = stack.back();
        stack.pop_back();
        const int count = graph_.Neighbours(i, next);
        for (int k = 0; k < count; ++k) {
          std::int64_t& label = component_[static_cast<std::size_t>(next[static_cast<std::size_t>(k)])];
          if (label < 0) {
            // Labelled when pushed, not when popped, so that no pixel goes on the stack twice.
            label = components_;
            stack.push_back(next[static_cast<std::size_t>(k)]);
          }
        }
      }
      ++components_;
    }
  }

  // Ends, isolated pixels and junctions (junction pixels joined by edges).
  void LabelNodes() {
    SkeletonSummary& summary = result_.summary;
    nodeOf_.assign(static_cast<std::size_t>(pixels_.Size()), -1);
    std::vector<std::int64_t> stack;
    std::array<std::int64_t, 4> next{};
    for (std::int64_t start = 0; start < pixels_.Size(); ++start) {
      const GridCell p = pixels_.Point(start);
      const std::int64_t skeleton = component_[static_cast<std::size_t>(start)];
      const int degree = DegreeOf(start);
      if (degree == 0 || degree == 1) {
        ++(degree == 0 ? summary.isolated : summary.ends);
        nodeOf_[static_cast<std::size_t>(start)] = NewNode(degree == 0 ? NodeKind::Isolated : NodeKind::End, p, skeleton);
        continue;
      }
      // Degree-2 pixels keep -1 in nodeOf_; a junction pixel with a label was reached from an
      // earlier one of the same junction.
      if (degree < 3 || nodeOf_[static_cast<std::size_t>(start)] >= 0) continue;
      const std::int64_t node = NewNode(NodeKind::Junction, p, skeleton);
      ++summary.junctions;
      double sumX = 0;
      double sumY = 0;
      std::int64_t count = 0;
      nodeOf_[static_cast<std::size_t>(start)] = node;
      stack.push_back(start);
      while (!stack.empty()) {
        const std::int64_t i = stack.back();
        stack.pop_back();
        sumX += pixels_.Point(i).col;
        sumY += pixels_.Point(i).row;
        ++count;
        const int neighbours = graph_.Neighbours(i, next);
        for (int k = 0; k < neighbours; ++k) {
          const std::int64_t j = next[static_cast<std::size_t>(k)];
          // Spreads only through pixels of degree 3 or more, so two junctions with a degree-2
          // pixel between them stay apart.
          if (IsJunctionPixel(j) && nodeOf_[static_cast<std::size_t>(j)] < 0) {
            nodeOf_[static_cast<std::size_t>(j)] = node;
            stack.push_back(j);
          }
        }
      }
      summary.junctionPixels += count;
      // Replaces the first pixel's position given to NewNode. Two junction pixels at columns 4 and
      // 5 of one row give x = 4.5.
      result_.nodes[static_cast<std::size_t>(node)].x = sumX / static_cast<double>(count);
      result_.nodes[static_cast<std::size_t>(node)].y = sumY / static_cast<double>(count);
    }
  }

  std::int64_t NewNode(NodeKind kind, const GridCell& at, std::int64_t skeleton) {
    result_.nodes.push_back({kind, static_cast<double>(at.col), static_cast<double>(at.row), skeleton});
    return static_cast<std::int64_t>(result_.nodes.size()) - 1;
  }

  // Every branch leaving node pixel `start`, each taken once.
  void WalkFrom(std::int64_t start) {
    std::array<std::int64_t, 4> next{};
    const int count = graph_.Neighbours(start, next);
    for (int k = 0; k < count; ++k) {
      const std::int64_t first = next[static_cast<std::size_t>(k)];
      if (IsJunctionPixel(start) && IsJunctionPixel(first)) continue;  // inside one junction
      if (IsNode(first)) {
        // Two nodes side by side have no pixel between them to mark as visited, and both see the
        // edge; only the lower index adds it.
        if (start < first) AddBranch({start, first});
        continue;
      }
      // Already walked from its other end, or from this same pixel if the chain loops back.
      if (visited_[static_cast<std::size_t>(first)]) continue;
      std::vector<std::int64_t> walk = {start, first};
      FollowChain(walk);
      AddBranch(walk);
    }
  }

  // Extends a walk along degree-2 pixels until it meets a node pixel or
  // comes back to where it began.
  void FollowChain(std::vector<std::int64_t>& walk) {
    // The walk must come in with at least two pixels, as the one before the last tells which way
    // is onward.
    std::array<std::int64_t, 4> next{};
    while (true) {
      const std::int64_t current = walk.back();
      // The second test ends a cycle, where no pixel has a degree other than 2. The meeting pixel
      // is left at the end of the walk, so a closed walk holds its start twice.
      if (DegreeOf(current) != 2 || (walk.size() > 1 && current == walk.front())) return;
      visited_[static_cast<std::size_t>(current)] = 1;
      graph_.Neighbours(current, next);
      const std::int64_t previous = walk[walk.size() - 2];
      walk.push_back(next[0] == previous ? next[1] : next[0]);
    }
  }

  void AddCycle(std::int64_t start) {
    std::array<std::int64_t, 4> next{};
    graph_.Neighbours(start, next);
    visited_[static_cast<std::size_t>(start)] = 1;
    // `start` is the ring's lowest index, as Run scans upwards. Going to its lower neighbour fixes
    // the direction, so the path does not depend on the order of Neighbours.
    std::vector<std::int64_t> walk = {start, std::min(next[0], next[1])};
    FollowChain(walk);
    const std::int64_t node = NewNode(NodeKind::Cycle, pixels_.Point(start), component_[static_cast<std::size_t>(start)]);
    AddWalk(walk, BranchType::Cycle, node, node);
  }

  void AddBranch(std::vector<std::int64_t> walk) {
    const std::int64_t a = walk.front();
    const std::int64_t b = walk.back();
    // Both ends are nodes here, so one that is not a junction pixel is an end.
    const BranchType type = !IsJunctionPixel(a) && !IsJunctionPixel(b) ? BranchType::EndToEnd
                            : IsJunctionPixel(a) && IsJunctionPixel(b) ? BranchType::JunctionToJunction
                                                                       : BranchType::EndToJunction;
    // Walked from the end that comes first; a loop on one pixel goes the way
    // whose second pixel comes first.
    if (b < a || (a == b && walk[walk.size() - 2] < walk[1])) std::reverse(walk.begin(), walk.end());
    // Read after the possible reversal, so the nodes match the branch's first and second pixels.
    // They can be equal though the pixels differ, when a branch returns to another pixel of its
    // junction.
    AddWalk(walk, type, nodeOf_[static_cast<std::size_t>(walk.front())], nodeOf_[static_cast<std::size_t>(walk.back())]);
  }

  void AddWalk(const std::vector<std::int64_t>& walk, BranchType type, std::int64_t firstNode, std::int64_t secondNode) {
    Branch branch;
    branch.type = type;
    branch.skeleton = component_[static_cast<std::size_t>(walk.front())];
    branch.first = pixels_.Point(walk.front());
    branch.second = pixels_.Point(walk.back());
    branch.firstNode = firstNode;
    branch.secondNode = secondNode;
    const double dx = branch.second.col - branch.first.col;
    const double dy = branch.second.row - branch.first.row;
    branch.euclidean = std::sqrt(dx * dx + dy * dy);
    const bool closed = walk.size() > 1 && walk.front() == walk.back();
    // A closed walk repeats its first pixel. The closing step counts in the length, but the pixel
    // counts once in the path, pixel count and width. A 2x2 ring has 4 steps and 4 pixels.
    const std::size_t distinct = closed ? walk.size() - 1 : walk.size();
    branch.path.reserve(distinct);
    for (std::size_t k = 0; k < walk.size(); ++k) {
      if (k > 0) branch.length = branch.length + StepBetween(pixels_.Point(walk[k - 1]), pixels_.Point(walk[k]));
      if (k < distinct) branch.path.push_back(pixels_.Point(walk[k]));
    }
    branch.pixels = static_cast<std::int64_t>(distinct);
    if (squaredDistances_) {
      WidthRange width{0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
      for (std::size_t k = 0; k < distinct; ++k) {
        // In the middle of a bar 3 pixels wide the nearest background is 2 away: d² = 4 gives 2·2
        // − 1 = 3.
        const double w = 2 * std::sqrt(static_cast<double>((*squaredDistances_)[static_cast<std::size_t>(walk[k])])) - 1;
        width.mean += w;
        width.min = std::min(width.min, w);
        width.max = std::max(width.max, w);
      }
      width.mean /= static_cast<double>(distinct);
      branch.width = width;
    }
    result_.branches.push_back(std::move(branch));
  }

  const PixelSet& pixels_;
  SkeletonGraph graph_;
  const std::vector<std::int64_t>* squaredDistances_;
  std::vector<std::uint8_t> degree_;
  std::vector<std::int64_t> component_;
  // The node of each pixel; -1 for those of degree 2.
  std::vector<std::int64_t> nodeOf_;
  std::vector<std::uint8_t> visited_;
  std::int64_t components_ = 0;
  SkeletonAnalysis result_;
};

}  // namespace

// A null `squaredDistances` leaves the widths empty. The result holds copies of the cells and does
// not refer to `pixels`.
SkeletonAnalysis AnalyzeSkeleton(const PixelSet& pixels, const std::vector<std::int64_t>* squaredDistances) {
  return Analyzer(pixels, squaredDistances).Run();
}

}  // namespace ostrelo
