#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "algorithms/border_walk.h"
#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

struct MedialAxisJob {
  GridPtr grid;
  std::uint8_t metric = METRIC_CITYBLOCK;
};

// The cell is exactly 0 and one of its eight neighbours is exactly 255.
// Interior positions only.
bool IsBorderPixel(const PixelGrid& grid, std::int32_t r, std::int32_t c);
// The border pixels of the interior; empty when memory runs out.
std::optional<BorderList> FindBorderPoints(const PixelGrid& grid);
void PaintBorderPoints(PixelGrid& grid, const BorderList& border);

// Ten times the truncated distance: what the local-maximum test compares.
std::int64_t ScaledDistance(float nearest);
// A measured pixel joins the skeleton when it is a local maximum or more than
// one border pixel is nearest (the count as the count grid keeps it).
bool JoinsSkeleton(bool localMaximum, std::uint8_t storedCount);

// Stretches the interior values other than 0 and 255 by 255 div the largest
// interior value below 255; returns that factor.
unsigned StretchGrey(PixelGrid& grid);
// What the stretch by `factor` makes of one cell: 0 and 255 stay, any other
// value (never above 255 div factor) is multiplied.
inline std::uint8_t StretchedGrey(std::uint8_t value, unsigned factor) {
  return value == PIXEL_OBJECT || value == PIXEL_BACKGROUND ? value : static_cast<std::uint8_t>(value * factor);
}

// What the local-maximum test compares, three rows at a time (row r in slot
// r mod 3): ten times each measured pixel's truncated distance, kept whole;
// every other cell keeps its grid value, background standing above every
// distance. Three rows are all a decision needs, so the map costs no more
// than a few rows however large the image.
struct ScaledDistanceRows {
  std::int32_t cols = 0;
  std::vector<std::int64_t> cells;  // three rows of `cols`

  std::int64_t& At(std::int32_t r, std::int32_t c) { return cells[Index(r, c)]; }
  // From data(): a picture without columns has no cell to refer to.
  const std::int64_t* Row(std::int32_t r) const { return cells.data() + Index(r, 0); }
  std::int64_t At(std::int32_t r, std::int32_t c) const { return cells[Index(r, c)]; }

 private:
  std::size_t Index(std::int32_t r, std::int32_t c) const {
    return static_cast<std::size_t>(r % 3) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
  }
};

inline constexpr std::int64_t kAboveEveryDistance = std::numeric_limits<std::int64_t>::max();

// Puts row r of `grid`, before any of its distances is measured, into its slot.
void LoadScaledRow(ScaledDistanceRows& map, const PixelGrid& grid, std::int32_t r);
// No cell of the 3x3 block is greater than the centre (a plateau passes).
// Interior positions only, rows r-1..r+1 loaded.
bool IsLocalMaximum(const ScaledDistanceRows& map, std::int32_t r, std::int32_t c);

// Keeps a shown grid equal to CopyGrid of the distance grid followed by
// StretchGrey, while distance cells go from blank to measured one at a time:
// as long as the stretch factor stays, only the new cell changes; the rows
// measured so far are stretched again only when the factor changes, at most
// once per distinct value of 255 div the largest distance (about 30 times).
class IncrementalStretch {
 public:
  // `shown` was up to date before `distances` at (r, c) changed from blank,
  // every cell after (r, c) in scan order being blank in both.
  void Measured(const PixelGrid& distances, PixelGrid& shown, std::int32_t r, std::int32_t c);
  unsigned Factor() const { return factor_; }

 private:
  std::uint8_t largest_ = 1;
  unsigned factor_ = 255;
};

// Worker body: border stage, distance stage (one object pixel per step), then
// the skeleton stage; hands the input grid to WorkerEnd.
int MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run);

// For the differential tests and the benchmarks only.
namespace detail {

// How the distance stage finds nearest border pixels and brings the shown
// map up to date. Both give the same grids at every step; the plain walk over
// the whole list, with a fresh copy and stretch of the map per step, is what
// the indexed search is checked against. A run always uses Indexed.
enum class AxisSearch : std::uint8_t { Indexed, PlainWalk };

int MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run, AxisSearch how);

}  // namespace detail

}  // namespace ostrelo
