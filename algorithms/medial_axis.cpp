// Medial axis by distance to the border: the worker body of the three
// medial-axis methods and the operations it is made of.
//
// Rule: every object pixel measures its distance to the nearest border pixel
// (an object pixel with a background neighbour) under the chosen metric, as
// a walk over the whole border list from its back finds it, and counts the
// border pixels lying at that nearest distance. It joins the skeleton when ten times its truncated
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
//
// Speed: the walk costs object pixels x border pixels and a fresh stretch of
// the whole map costs the image's area, at every step. A run uses the
// indexed search (nearest_border.h), which gives the walk's answer from a
// few candidates, and an incremental stretch that gives the same bytes; the
// walk and the full stretch stay as the plain path the tests compare with.
#include "algorithms/medial_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "algorithms/nearest_border.h"
#include "core/huge_page_allocator.h"

namespace ostrelo {
namespace {

constexpr std::int64_t kDistanceCeiling = 254;
constexpr std::int64_t kDistanceScale = 10;

// The work grids, all blank when created, the scaled distances around the
// row being decided, and a bit per pixel that joins the skeleton: set when
// its nearest border pixels are counted more than once, or when its local
// maximum is decided, a row behind the distance stage. The border grid
// becomes the distance grid once shown. A count needs no byte of its own:
// only whether it passes 1 is ever asked.
struct AxisWork {
  GridPtr result;     // the stretched distance map, then the skeleton decisions
  GridPtr border;     // the border pixels painted black
  GridPtr distances;  // truncated distances, saturated to a byte
  ScaledDistanceRows scaled;
  std::int32_t cols = 0;
  LargeVector<std::uint64_t> joins;  // row-major bits

  std::size_t Bit(std::int32_t r, std::int32_t c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
  }
  void Join(std::int32_t r, std::int32_t c) { JoinWhen(true, r, c); }
  void JoinWhen(bool joinsNow, std::int32_t r, std::int32_t c) {
    const std::size_t bit = Bit(r, c);
    joins[bit / 64] |= std::uint64_t{joinsNow} << (bit % 64);
  }
  bool Joins(std::int32_t r, std::int32_t c) const {
    const std::size_t bit = Bit(r, c);
    return ((joins[bit / 64] >> (bit % 64)) & 1U) != 0;
  }
};

// The grids the border stage does not need; the border grid comes with it.
std::optional<AxisWork> CreateAxisWork(const PixelGrid& input) {
  AxisWork work;
  work.result = CreateBlankGrid(input.rows, input.cols);
  if (!work.result) return std::nullopt;
  try {
    work.scaled.cols = input.cols;
    work.scaled.cells.resize(3 * static_cast<std::size_t>(input.cols));
    work.cols = input.cols;
    work.joins.resize((static_cast<std::size_t>(input.rows) * static_cast<std::size_t>(input.cols) + 63) / 64);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  return work;
}

// Fresh memory costs a page fault per page at its first touch, which adds up
// to a visible halt between two frames on a large image; the border grid,
// blank again once shown, serves as the distance grid instead.
void BorderGridBecomesDistanceGrid(AxisWork& work) {
  PixelGrid& grid = *work.border;
  for (std::int32_t r = 0; r < grid.rows; ++r) std::fill_n(grid[r], static_cast<std::size_t>(grid.cols), PIXEL_BACKGROUND);
  work.distances = std::move(work.border);
}

// Visits every interior cell that `needsWork` picks, row by row, asking before
// every row and every picked cell whether the user has stopped the run, and
// ends at once when so; `rowDone` follows each row that ran to its end. False
// when stopped. A cell passed over changes nothing, so a stop noticed at the
// next picked cell ends the run as one that came a moment later would: the
// question is a call through the run's interface, which costs more than the
// work on most cells of a large image.
template <typename NeedsWork, typename Visit, typename RowDone>
bool ForEachInteriorCellUntilStopped(const PixelGrid& grid, WorkerContext& run, NeedsWork needsWork, Visit visit,
                                     RowDone rowDone) {
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    if (run.StopRequested()) return false;
    const std::uint8_t* cells = grid[r];
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (!needsWork(cells[c])) continue;
      if (run.StopRequested()) return false;
      visit(r, c);
    }
    rowDone(r);
  }
  return true;
}

// IsLocalMaximum over a row, every comparison made: where values change
// from pixel to pixel (noise) an early way out would mispredict at most.
void DecideLocalMaxima(const PixelGrid& input, AxisWork& work, std::int32_t r) {
  const std::int64_t* above = work.scaled.Row(r - 1);
  const std::int64_t* middle = work.scaled.Row(r);
  const std::int64_t* below = work.scaled.Row(r + 1);
  const std::uint8_t* cells = input[r];
  for (std::int32_t c = 1; c < input.cols - 1; ++c) {
    if (cells[c] == PIXEL_BACKGROUND) continue;
    const std::int64_t around = std::max({above[c - 1], above[c], above[c + 1], middle[c - 1], middle[c + 1],
                                          below[c - 1], below[c], below[c + 1]});
    work.JoinWhen(around <= middle[c], r, c);
  }
}

// What a measure gives: the walk's nearest distance and its count as the
// count grid would keep it.
struct Measured {
  float nearest;
  std::uint8_t storedCount;
};

// One step per object pixel: measure it, then show the whole distance map
// stretched to the full grey range; show(r, c) returns the stretch factor. A row's local maxima are decided once
// the row below it is measured, since nothing in its 3x3 blocks changes after.
// The input has three rows or more: rows 0 and 1 are loaded first.
template <typename Measure, typename Show>
void DistanceStage(const PixelGrid& input, AxisWork& work, WorkerContext& run, Measure measure, Show show) {
  LoadScaledRow(work.scaled, input, 0);
  LoadScaledRow(work.scaled, input, 1);
  const auto object = [](std::uint8_t cell) { return cell == PIXEL_OBJECT; };
  const auto measureAndShow = [&](std::int32_t r, std::int32_t c) {
    run.WaitForStep();
    const Measured measured = measure(r, c);
    if (JoinsSkeleton(false, measured.storedCount)) work.Join(r, c);
    const float nearest = measured.nearest;
    const auto distance = static_cast<std::int64_t>(nearest);  // truncates toward zero
    (*work.distances)[r][c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(distance, 0, kDistanceCeiling));
    // Kept in the wide rows rather than in the input cell: the input's interior
    // is replaced by the result grid at the end of every run anyway.
    work.scaled.At(r, c) = ScaledDistance(nearest);
    const unsigned stretch = show(r, c);
    run.UseGreyPalette();
    const GridCell cell{r, c};
    run.PublishGrid(*work.result, FrameChange::Distance(cell, (*work.distances)[r][c], stretch));
  };
  const auto rowDone = [&](std::int32_t r) {
    if (r >= 2) DecideLocalMaxima(input, work, r - 1);
    LoadScaledRow(work.scaled, input, r + 1);  // into the slot of row r - 2, no longer needed
  };
  if (!ForEachInteriorCellUntilStopped(input, run, object, measureAndShow, rowDone)) return;
  DecideLocalMaxima(input, work, input.rows - 2);
}

// Every non-background pixel is decided; one never measured (a leftover
// mark, say) counts as a crowd of nearest border pixels, and so always joins
// the skeleton. The stage runs only when every object pixel was measured.
void SkeletonStage(const PixelGrid& input, AxisWork& work, WorkerContext& run) {
  ForEachInteriorCellUntilStopped(
      input, run, [](std::uint8_t cell) { return cell != PIXEL_BACKGROUND; },
      [&](std::int32_t r, std::int32_t c) {
        const bool joins = input[r][c] != PIXEL_OBJECT || work.Joins(r, c);
        (*work.result)[r][c] = joins ? PIXEL_OBJECT : PIXEL_BACKGROUND;
      },
      [](std::int32_t) {});
}

// Row by row: this runs once a run, after a Stop too, on the whole image.
void CopyInterior(const PixelGrid& source, PixelGrid& destination) {
  if (source.cols < 3) return;
  for (std::int32_t r = 1; r < source.rows - 1; ++r) {
    std::copy_n(source[r] + 1, static_cast<std::size_t>(source.cols - 2), destination[r] + 1);
  }
}

void PlainDistanceStage(const PixelGrid& input, const BorderList& border, std::uint8_t metric, AxisWork& work,
                        WorkerContext& run) {
  DistanceStage(
      input, work, run,
      [&](std::int32_t r, std::int32_t c) {
        const NearestSoFar walk = WalkBorder(input, r, c, border, metric);
        return Measured{walk.Nearest(), StoredNearestCount(walk.Count(), metric)};
      },
      [&](std::int32_t, std::int32_t) {
        CopyGrid(work.distances.get(), work.result.get());
        return StretchGrey(*work.result);
      });
}

enum class StageEnd { Done, Stopped, OutOfMemory };

// IsBorderPixel for every interior cell of row r, as 0 or 1, without a
// branch per neighbour: on noise nearly every such branch would mispredict.
void BorderFlagsOfRow(const PixelGrid& grid, std::int32_t r, std::uint8_t* flags) {
  const std::uint8_t* above = grid[r - 1];
  const std::uint8_t* row = grid[r];
  const std::uint8_t* below = grid[r + 1];
  // Background is the largest byte: a neighbour is background exactly when
  // the largest of the eight is, which the compiler turns into vector code.
  static_assert(PIXEL_BACKGROUND == 255);
  const auto end = static_cast<std::size_t>(std::max(grid.cols - 1, 1));
  for (std::size_t c = 1; c < end; ++c) {
    const std::uint8_t sides = std::max(std::max(row[c - 1], row[c + 1]), std::max(above[c], below[c]));
    const std::uint8_t corners =
        std::max(std::max(above[c - 1], above[c + 1]), std::max(below[c - 1], below[c + 1]));
    const bool object = row[c] == PIXEL_OBJECT;
    const bool nextToBackground = std::max(sides, corners) == PIXEL_BACKGROUND;
    flags[c] = static_cast<std::uint8_t>(object & nextToBackground);
  }
}

// The border stage's two scans of the interior: the first counts the border
// pixels and hands the count to counted(count), the second hands every
// row's flags (BorderFlagsOfRow; the outermost columns 0) to row(r, flags).
// Both ask before every row whether the user has stopped the run: on a
// large image they take a good part of a second.
template <typename Stopped, typename Counted, typename Row>
StageEnd ScanBorder(const PixelGrid& grid, Stopped stopped, Counted counted, Row row) {
  try {
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(std::max(grid.cols, 0)));
    std::size_t count = 0;
    for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
      if (stopped()) return StageEnd::Stopped;
      BorderFlagsOfRow(grid, r, flags.data());
      for (std::int32_t c = 1; c < grid.cols - 1; ++c) count += flags[static_cast<std::size_t>(c)];
    }
    counted(count);
    for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
      if (stopped()) return StageEnd::Stopped;
      BorderFlagsOfRow(grid, r, flags.data());
      row(r, flags.data());
    }
    return StageEnd::Done;
  } catch (const std::bad_alloc&) {
    return StageEnd::OutOfMemory;
  }
}

// Counted first: on a noisy image most object pixels are border pixels, and
// a list grown by doubling could hold twice the room it needs.
template <typename Stopped>
StageEnd CollectBorderPoints(const PixelGrid& grid, BorderList& border, Stopped stopped) {
  std::size_t listed = 0;
  const StageEnd end = ScanBorder(
      grid, stopped,
      // Written whether listed or not, the next slot taken only when listed:
      // one slot beyond the last serves the writes after it.
      [&](std::size_t count) { border.resize(count + 1); },
      [&](std::int32_t r, const std::uint8_t* flags) {
        for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
          border[listed] = BorderPoint{r, c};
          listed += flags[c];
        }
      });
  border.resize(listed);
  return end;
}

// The indexed search reads the border from the input's rows, as the border
// stage found it: on noise a list of the border pixels would hold 8 bytes
// for nearly every object pixel, fresh memory to fault in and to keep. Out
// of memory for the index, the plain walk does the same work from a list.
StageEnd IndexedDistanceStage(const PixelGrid& input, std::uint8_t metric, AxisWork& work, WorkerContext& run) {
  std::optional<NearestBorderSearch> search = NearestBorderSearch::CreateFromRows(
      input.rows, input.cols,
      [&input](const NearestBorderSearch::BorderRows& row) {
        std::vector<std::uint8_t> flags(static_cast<std::size_t>(input.cols));
        for (std::int32_t r = 1; r < input.rows - 1; ++r) {
          BorderFlagsOfRow(input, r, flags.data());
          row(r, flags.data());
        }
      },
      metric);
  if (!search) {
    const std::optional<BorderList> border = FindBorderPoints(input);
    if (!border) return StageEnd::OutOfMemory;
    PlainDistanceStage(input, *border, metric, work, run);
    return StageEnd::Done;
  }
  IncrementalStretch stretch;
  DistanceStage(
      input, work, run,
      [&](std::int32_t r, std::int32_t c) {
        const NearestBorderSearch::Answer answer = search->Find(input, r, c);
        return Measured{answer.nearest, StoredNearestCount(answer.count, metric)};
      },
      [&](std::int32_t r, std::int32_t c) {
        stretch.Measured(*work.distances, *work.result, r, c);
        return stretch.Factor();
      });
  return StageEnd::Done;
}

// The border stage, then the distance stage. A stop before the border is
// shown skips both: nothing is measured, as a stop at the distance stage's
// first test would leave it, without the wait for a border nobody will see.
// The plain walk keeps the border list; the indexed search needs none, and
// the border grid is painted straight from the scan.
StageEnd BorderAndDistanceStages(PixelGrid& input, std::uint8_t metric, detail::AxisSearch how, AxisWork& work,
                                 WorkerContext& run) {
  const auto stopped = [&run] { return run.StopRequested(); };
  if (stopped()) return StageEnd::Stopped;
  work.border = CreateBlankGrid(input.rows, input.cols);
  if (!work.border) return StageEnd::OutOfMemory;
  std::optional<BorderList> border;
  if (how == detail::AxisSearch::PlainWalk) {
    border.emplace();
    if (const StageEnd end = CollectBorderPoints(input, *border, stopped); end != StageEnd::Done) return end;
    PaintBorderPoints(*work.border, *border);
  } else {
    const StageEnd end = ScanBorder(input, stopped, [](std::size_t) {}, [&](std::int32_t r, const std::uint8_t* flags) {
      std::uint8_t* cells = (*work.border)[r];
      // A flag of 1 paints object (0), of 0 leaves background (255).
      for (std::int32_t c = 1; c < input.cols - 1; ++c) cells[c] = static_cast<std::uint8_t>(flags[c] - 1U);
    });
    if (end != StageEnd::Done) return end;
  }
  // Black on white: the palette is still the binary one.
  run.PublishGrid(*work.border, FrameChange::WholeGrid(FrameStage::Border));

  run.EnterRunningState();  // a fast forward ends with the border stage; the border is on screen
  BorderGridBecomesDistanceGrid(work);
  // Under three rows there is no interior to measure, and no search to build.
  if (input.rows < 3) return StageEnd::Done;
  if (how == detail::AxisSearch::PlainWalk) {
    PlainDistanceStage(input, *border, metric, work, run);
    return StageEnd::Done;
  }
  return IndexedDistanceStage(input, metric, work, run);
}

// The three stages on `input`, whose interior ends holding the skeleton, or
// whatever the result grid held when a stop came. The work grids are gone
// before the caller's end message. Out of memory, the run ends with the
// image as it was.
void RunStages(PixelGrid& input, std::uint8_t metric, detail::AxisSearch how, WorkerContext& run) {
  std::optional<AxisWork> work = CreateAxisWork(input);
  if (!work) return;
  run.WaitForStep();  // the user still sees the thresholded image

  if (BorderAndDistanceStages(input, metric, how, *work, run) == StageEnd::OutOfMemory) return;

  run.EnterRunningState();  // and again with the distance stage
  run.WaitForStep();
  SkeletonStage(input, *work, run);

  CopyInterior(*work->result, input);
  run.UseBinaryPalette();
  run.PublishGrid(input, FrameChange::WholeGrid(FrameStage::Skeleton));
}

}  // namespace

bool IsBorderPixel(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (grid[r][c] != PIXEL_OBJECT) return false;
  // The eight neighbours read straight from the rows: this runs on every
  // interior pixel of the image.
  const std::uint8_t* above = grid[r - 1];
  const std::uint8_t* row = grid[r];
  const std::uint8_t* below = grid[r + 1];
  const auto background = [](std::uint8_t value) { return value == PIXEL_BACKGROUND; };
  return background(above[c - 1]) || background(above[c]) || background(above[c + 1]) || background(row[c - 1]) ||
         background(row[c + 1]) || background(below[c - 1]) || background(below[c]) || background(below[c + 1]);
}

std::optional<BorderList> FindBorderPoints(const PixelGrid& grid) {
  BorderList border;
  if (CollectBorderPoints(grid, border, [] { return false; }) != StageEnd::Done) return std::nullopt;
  return border;
}

void PaintBorderPoints(PixelGrid& grid, const BorderList& border) {
  for (const BorderPoint& point : border) grid[point.row][point.col] = PIXEL_OBJECT;
}

std::int64_t ScaledDistance(float nearest) { return kDistanceScale * static_cast<std::int64_t>(nearest); }

bool JoinsSkeleton(bool localMaximum, std::uint8_t storedCount) { return localMaximum || storedCount > 1; }

unsigned StretchGrey(PixelGrid& grid) {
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
  return factor;
}

void LoadScaledRow(ScaledDistanceRows& map, const PixelGrid& grid, std::int32_t r) {
  for (std::int32_t c = 0; c < grid.cols; ++c) {
    const std::uint8_t value = grid[r][c];
    map.At(r, c) = value == PIXEL_BACKGROUND ? kAboveEveryDistance : value;
  }
}

bool IsLocalMaximum(const ScaledDistanceRows& map, std::int32_t r, std::int32_t c) {
  const std::int64_t centre = map.At(r, c);
  for (std::int32_t dr = -1; dr <= 1; ++dr) {
    for (std::int32_t dc = -1; dc <= 1; ++dc) {
      if (map.At(r + dr, c + dc) > centre) return false;
    }
  }
  return true;
}

void IncrementalStretch::Measured(const PixelGrid& distances, PixelGrid& shown, std::int32_t r, std::int32_t c) {
  const std::uint8_t value = distances[r][c];
  if (value != PIXEL_BACKGROUND && value > largest_) {
    largest_ = value;
    if (255U / largest_ != factor_) {
      factor_ = 255U / largest_;
      // Cells are measured in scan order, so the rows below r are still
      // blank in both grids, and the outermost cells never change.
      const auto interiorCols = static_cast<std::size_t>(std::max(distances.cols - 2, 0));
      for (std::int32_t row = 1; row <= r; ++row) {
        const std::uint8_t* from = distances[row] + 1;
        std::uint8_t* to = shown[row] + 1;
        for (std::size_t col = 0; col < interiorCols; ++col) to[col] = StretchedGrey(from[col], factor_);
      }
      return;
    }
  }
  shown[r][c] = StretchedGrey(value, factor_);
}

int MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run) {
  return detail::MedialAxisThread(std::move(job), run, detail::AxisSearch::Indexed);
}

int detail::MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run, AxisSearch how) {
  GridPtr input;
  std::uint8_t metric = METRIC_CITYBLOCK;
  if (job) {
    input = std::move(job->grid);
    metric = job->metric;
  }
  job.reset();
  run.WorkerBegin();
  if (input) RunStages(*input, metric, how, run);
  return run.WorkerEnd(std::move(input));
}

}  // namespace ostrelo
