// Medial axis by distance to the border: the worker body of the three
// medial-axis methods and the operations it is made of.
//
// Rule: every object pixel measures its distance to the nearest border pixel
// (an object pixel with a background neighbour) under the chosen metric, by
// walking the whole border list, and counts the border pixels lying at that
// nearest distance. It joins the skeleton when ten times its truncated
// distance is a local maximum of its 3x3 block (a plateau counts) or when
// more than one border pixel is nearest; under the chessboard metric that
// count is divided by 8 first, since a flat edge alone puts 2d+1 border
// pixels at chessboard distance d.
//
// Stages: the border (shown once), the distance map (one object pixel per
// step, each step shown as a grey map stretched to the full range), the
// skeleton (shown once in black and white). Only the interior is scanned,
// row by row; the outermost rows and columns never change.
//
// Distances are compared whole, never as bytes: a byte would wrap ten times
// 26 to 4, so every pixel at distance 25 would beat its deeper neighbours
// and thick objects would grow false rings of skeleton. The bytes that are
// shown saturate instead: a distance at 254 (255 would read as background),
// a count at 255.
#include "algorithms/medial_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace ostrelo {
namespace {

// Distinct city-block and chessboard distances differ by at least 1, so the
// tolerance only merges Euclidean distances, which beyond about 50 pixels can
// lie closer than this.
constexpr double kTieTolerance = 0.01;
constexpr std::int64_t kChessboardCountDivisor = 8;
constexpr std::int64_t kCountCeiling = 255;
constexpr std::int64_t kDistanceCeiling = 254;
constexpr std::int64_t kDistanceScale = 10;

// The four work grids, all blank when created, and the scaled distances.
struct AxisWork {
  GridPtr counts;     // nearest border pixels per measured pixel
  GridPtr result;     // the stretched distance map, then the skeleton decisions
  GridPtr border;     // the border pixels painted black
  GridPtr distances;  // truncated distances, saturated to a byte
  ScaledDistanceMap scaled;
};

std::optional<AxisWork> CreateAxisWork(const PixelGrid& input) {
  AxisWork work;
  for (GridPtr* grid : {&work.counts, &work.result, &work.border, &work.distances}) {
    *grid = CreateBlankGrid(input.rows, input.cols);
    if (!*grid) return std::nullopt;
  }
  std::optional<ScaledDistanceMap> scaled = ScaledDistanceMapOf(input);
  if (!scaled) return std::nullopt;
  work.scaled = std::move(*scaled);
  return work;
}

template <typename Visit>
void ForEachInteriorCell(const PixelGrid& grid, Visit visit) {
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) visit(r, c);
  }
}

// ForEachInteriorCell that asks before every row and every cell whether the
// user has stopped the run, and ends at once when so.
template <typename Visit>
void ForEachInteriorCellUntilStopped(const PixelGrid& grid, WorkerContext& run, Visit visit) {
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    if (run.StopRequested()) return;
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (run.StopRequested()) return;
      visit(r, c);
    }
  }
}

// One step per object pixel: measure it, then show the whole distance map
// stretched to the full grey range.
void DistanceStage(const PixelGrid& input, const BorderList& border, std::uint8_t metric,
                   AxisWork& work, WorkerContext& run) {
  ForEachInteriorCellUntilStopped(input, run, [&](std::int32_t r, std::int32_t c) {
    if (input[r][c] != PIXEL_OBJECT) return;
    run.WaitForStep();
    const float nearest = NearestBorder(input, *work.counts, r, c, border, metric);
    const auto distance = static_cast<std::int64_t>(nearest);  // truncates toward zero
    (*work.distances)[r][c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(distance, 0, kDistanceCeiling));
    // Kept in the wide map rather than in the input cell: the input's interior
    // is replaced by the result grid at the end of every run anyway.
    work.scaled.At(r, c) = kDistanceScale * distance;
    CopyGrid(work.distances.get(), work.result.get());
    StretchGrey(*work.result);
    run.UseGreyPalette();
    run.PublishGrid(*work.result);
  });
}

// Every non-background pixel is decided; an unmeasured one (a leftover mark,
// say) still holds the blank count 255 and so always joins the skeleton.
void SkeletonStage(const PixelGrid& input, AxisWork& work, WorkerContext& run) {
  ForEachInteriorCellUntilStopped(input, run, [&](std::int32_t r, std::int32_t c) {
    if (input[r][c] == PIXEL_BACKGROUND) return;
    const bool skeleton = IsLocalMaximum(work.scaled, r, c) || (*work.counts)[r][c] > 1;
    (*work.result)[r][c] = skeleton ? PIXEL_OBJECT : PIXEL_BACKGROUND;
  });
}

void CopyInterior(const PixelGrid& source, PixelGrid& destination) {
  ForEachInteriorCell(source, [&](std::int32_t r, std::int32_t c) { destination[r][c] = source[r][c]; });
}

// The three stages on `input`, whose interior ends holding the skeleton, or
// whatever the result grid held when a stop came. The work grids are gone
// before the caller's end message. Out of memory, the run ends with the
// image as it was.
void RunStages(PixelGrid& input, std::uint8_t metric, WorkerContext& run) {
  std::optional<AxisWork> work = CreateAxisWork(input);
  if (!work) return;
  run.WaitForStep();  // the user still sees the thresholded image

  const std::optional<BorderList> border = FindBorderPoints(input);
  if (!border) return;
  PaintBorderPoints(*work->border, *border);
  run.PublishGrid(*work->border);  // black on white: the palette is still the binary one

  run.EnterRunningState();  // a fast forward ends with the border stage
  DistanceStage(input, *border, metric, *work, run);

  run.EnterRunningState();  // and again with the distance stage
  run.WaitForStep();
  SkeletonStage(input, *work, run);

  CopyInterior(*work->result, input);
  run.UseBinaryPalette();
  run.PublishGrid(input);
}

}  // namespace

double CityBlockDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return static_cast<double>(std::llabs(std::int64_t{r2} - r1) + std::llabs(std::int64_t{c2} - c1));
}

double ChessboardDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return static_cast<double>(std::max(std::llabs(std::int64_t{r2} - r1), std::llabs(std::int64_t{c2} - c1)));
}

double EuclideanDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  // Summed in 64 bits: a 32-bit sum would wrap negative beyond 46340 pixels.
  const std::int64_t dr = std::int64_t{r2} - r1;
  const std::int64_t dc = std::int64_t{c2} - c1;
  return std::sqrt(static_cast<double>(dr * dr + dc * dc));
}

double MetricDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                      std::uint8_t metric) {
  switch (metric) {
    case METRIC_CITYBLOCK: return CityBlockDistance(r1, c1, r2, c2);
    case METRIC_CHESSBOARD: return ChessboardDistance(r1, c1, r2, c2);
    default: return EuclideanDistance(r1, c1, r2, c2);
  }
}

bool IsBorderPixel(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (grid[r][c] != PIXEL_OBJECT) return false;
  for (int k = 1; k <= 8; ++k) {
    if (NeighbourAt(grid, r, c, k) == PIXEL_BACKGROUND) return true;
  }
  return false;
}

std::optional<BorderList> FindBorderPoints(const PixelGrid& grid) {
  try {
    BorderList border;
    ForEachInteriorCell(grid, [&](std::int32_t r, std::int32_t c) {
      if (IsBorderPixel(grid, r, c)) border.push_back({r, c});
    });
    return border;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void PaintBorderPoints(PixelGrid& grid, const BorderList& border) {
  for (const BorderPoint& point : border) grid[point.row][point.col] = PIXEL_OBJECT;
}

float NearestBorder(const PixelGrid& grid, PixelGrid& counts, std::int32_t r, std::int32_t c,
                    const BorderList& border, std::uint8_t metric) {
  // rows x cols, a 32-bit product, exceeds every distance between two cells.
  float nearest = static_cast<float>(static_cast<std::int32_t>(std::int64_t{grid.rows} * grid.cols));
  std::int64_t count = 0;
  for (auto point = border.rbegin(); point != border.rend(); ++point) {
    const double d = MetricDistance(point->row, point->col, r, c, metric);
    // The tie test comes first: a distance just below the nearest so far is a
    // tie and does not lower it, so the walk order decides which one is kept.
    if (std::fabs(d - static_cast<double>(nearest)) < kTieTolerance) {
      ++count;
    } else if (d < nearest) {
      nearest = static_cast<float>(d);
      count = 1;
    }
  }
  if (metric == METRIC_CHESSBOARD) count /= kChessboardCountDivisor;
  counts[r][c] = static_cast<std::uint8_t>(std::min(count, kCountCeiling));
  return nearest;
}

void StretchGrey(PixelGrid& grid) {
  // Plain loops over each row's interior: this runs on the whole map at every
  // distance step, and the compiler vectorises them.
  const auto interiorCols = static_cast<std::size_t>(std::max(grid.cols - 2, 0));
  std::uint8_t max = 1;
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    const std::uint8_t* row = grid[r] + 1;
    for (std::size_t c = 0; c < interiorCols; ++c) {
      if (row[c] != PIXEL_BACKGROUND) max = std::max(max, row[c]);
    }
  }
  // No value exceeds max, so no product exceeds 255; being a whole number
  // below 256, it is what a float factor would give, truncated.
  const unsigned factor = 255U / max;
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    std::uint8_t* row = grid[r] + 1;
    for (std::size_t c = 0; c < interiorCols; ++c) {
      const std::uint8_t value = row[c];
      if (value != PIXEL_OBJECT && value != PIXEL_BACKGROUND) row[c] = static_cast<std::uint8_t>(value * factor);
    }
  }
}

std::optional<ScaledDistanceMap> ScaledDistanceMapOf(const PixelGrid& grid) {
  try {
    ScaledDistanceMap map;
    map.rows = grid.rows;
    map.cols = grid.cols;
    map.cells.resize(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols));
    for (std::int32_t r = 0; r < grid.rows; ++r) {
      for (std::int32_t c = 0; c < grid.cols; ++c) {
        const std::uint8_t value = grid[r][c];
        map.At(r, c) = value == PIXEL_BACKGROUND ? kAboveEveryDistance : value;
      }
    }
    return map;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

bool IsLocalMaximum(const ScaledDistanceMap& map, std::int32_t r, std::int32_t c) {
  const std::int64_t centre = map.At(r, c);
  for (std::int32_t dr = -1; dr <= 1; ++dr) {
    for (std::int32_t dc = -1; dc <= 1; ++dc) {
      if (map.At(r + dr, c + dc) > centre) return false;
    }
  }
  return true;
}

int MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run) {
  GridPtr input;
  std::uint8_t metric = METRIC_CITYBLOCK;
  if (job) {
    input = std::move(job->grid);
    metric = job->metric;
  }
  job.reset();
  run.WorkerBegin();
  if (input) RunStages(*input, metric, run);
  return run.WorkerEnd(std::move(input));
}

}  // namespace ostrelo
