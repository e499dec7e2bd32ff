// The graph of a skeleton and what is measured on it: ends, junctions,
// branches with their lengths and widths, components and loops.
//
// Pixels of S are 4-adjacent (a straight step) or diagonal neighbours (a
// diagonal step), the latter only when neither pixel orthogonal to both is in
// S, so a staircase corner is a path and not a triangle. Lengths are kept as
// counts of straight and diagonal steps, so equal lengths compare equal.
//
// Memory grows with the skeleton: S is held as its sorted list of pixels with
// one offset per row; lookups are binary searches within a row.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "algorithms/worker_context.h"

namespace ostrelo {

// a straight and b diagonal steps: a + b·√2 pixels.
struct StepCount {
  std::int64_t straight = 0;
  std::int64_t diagonal = 0;

  double Pixels() const;
  StepCount operator+(const StepCount& other) const {
    return {straight + other.straight, diagonal + other.diagonal};
  }
  bool operator==(const StepCount&) const = default;
  // Exact: a1 + b1·√2 against a2 + b2·√2 in integers.
  std::strong_ordering operator<=>(const StepCount& other) const;
};

// Whether a + b·√2 is shorter than `limit`.
bool ShorterThan(const StepCount& length, double limit);

// One row of a picture, top-down, `cols` bytes; 0 is object, 255 background.
using RowReader = std::function<const std::uint8_t*(std::int32_t row)>;

// The object pixels of a picture in row-major order.
class PixelSet {
 public:
  PixelSet() = default;
  // `points` in row-major order, each inside rows x cols, none twice.
  PixelSet(std::int32_t rows, std::int32_t cols, std::vector<GridCell> points);
  // The pixels whose value is 0.
  static PixelSet ObjectPixels(std::int32_t rows, std::int32_t cols, const RowReader& readRow);

  std::int32_t Rows() const { return rows_; }
  std::int32_t Cols() const { return cols_; }
  std::int64_t Size() const { return static_cast<std::int64_t>(points_.size()); }
  const GridCell& Point(std::int64_t index) const { return points_[static_cast<std::size_t>(index)]; }
  const std::vector<GridCell>& Points() const { return points_; }
  // The position of (row, col) in the list; -1 when it is not in the set.
  std::int64_t IndexOf(std::int32_t row, std::int32_t col) const;
  // The indices of row `row`'s pixels: [first, last).
  std::pair<std::int64_t, std::int64_t> RowRange(std::int32_t row) const;

 private:
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<GridCell> points_;
  std::vector<std::int64_t> rowStart_;  // rows + 1 offsets into points_
};

// The graph on a PixelSet whose pixels can be taken away one by one.
class SkeletonGraph {
 public:
  explicit SkeletonGraph(const PixelSet& pixels);

  const PixelSet& Pixels() const { return pixels_; }
  bool Present(std::int64_t index) const { return present_[static_cast<std::size_t>(index)] != 0; }
  std::int64_t IndexOf(std::int32_t row, std::int32_t col) const;  // -1 when absent or removed
  // The pixels joined to `index` by an edge (at most four), and how many.
  int Neighbours(std::int64_t index, std::array<std::int64_t, 4>& out) const;
  int Degree(std::int64_t index) const;
  void Remove(std::int64_t index) { present_[static_cast<std::size_t>(index)] = 0; }

 private:
  const PixelSet& pixels_;
  std::vector<std::uint8_t> present_;
};

// The length of the step between two neighbouring pixels.
StepCount StepBetween(const GridCell& a, const GridCell& b);

enum class BranchType : std::uint8_t { EndToEnd = 0, EndToJunction = 1, JunctionToJunction = 2, Cycle = 3 };

struct WidthRange {
  double mean = 0;
  double min = 0;
  double max = 0;
};

struct Branch {
  std::int64_t skeleton = 0;  // its component
  BranchType type = BranchType::EndToEnd;
  StepCount length;
  double euclidean = 0;
  GridCell first;   // (x1, y1): the end first in row-major order
  GridCell second;  // (x2, y2)
  std::int64_t pixels = 0;  // distinct pixels, both ends included
  std::optional<WidthRange> width;
  // Its pixels in walking order from `first`; a loop or cycle does not
  // repeat its first pixel at the end.
  std::vector<GridCell> path;
  std::int64_t firstNode = 0;  // indices into SkeletonAnalysis::nodes
  std::int64_t secondNode = 0;
};

enum class NodeKind : std::uint8_t { End, Junction, Isolated, Cycle };

struct SkeletonNode {
  NodeKind kind = NodeKind::End;
  double x = 0;  // a junction: the mean of its pixels
  double y = 0;
  std::int64_t skeleton = 0;
};

struct SkeletonSummary {
  std::int64_t skeletonPixels = 0;
  std::int64_t components = 0;
  std::int64_t loops = 0;
  std::int64_t ends = 0;
  std::int64_t junctions = 0;
  std::int64_t junctionPixels = 0;
  std::int64_t isolated = 0;
  std::int64_t branches = 0;  // every branch, cycles included
  std::int64_t cycles = 0;
  StepCount totalLength;  // of every branch

  bool operator==(const SkeletonSummary&) const = default;
};

struct SkeletonAnalysis {
  SkeletonSummary summary;
  // Sorted by (y1, x1, y2, x2), then length and path; a branch's number is
  // its position.
  std::vector<Branch> branches;
  // In row-major order of each node's first pixel.
  std::vector<SkeletonNode> nodes;
};

// Width of every pixel of S from the thresholded picture before the run
// (frame 0): 2d − 1, d the Euclidean distance to its nearest background
// pixel, pixels outside the picture not being background. The squared
// distances d² per pixel of `pixels`, or nothing when the picture has no
// background. Sweeps the picture's rows twice keeping one row of state.
std::optional<std::vector<std::int64_t>> SquaredDistancesToBackground(const PixelSet& pixels,
                                                                      const RowReader& frame0);

// The analysis of S; widths only when `squaredDistances` (one per pixel of S) is given.
SkeletonAnalysis AnalyzeSkeleton(const PixelSet& pixels, const std::vector<std::int64_t>* squaredDistances);

}  // namespace ostrelo
