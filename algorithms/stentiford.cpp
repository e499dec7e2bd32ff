// Stentiford's template thinning.
//
// An iteration is four passes, one per side of the object: top, left, bottom,
// right. Pass k applies template k (# object, . background, X any pixel):
//
//     1: X . X    2: X X X    3: X # X    4: X X X
//        X # X       . # #       X # X       # # .
//        X # X       X X X       X . X       X X X
//
// and marks a pixel (50) when the template matches, the pixel is not an end
// point and its crossing number is 1. Marks stay in the grid through all four
// passes: they still count as object for the end-point and crossing tests, but
// fail a template's object cells, so a side eaten by one pass shields the next.
// The marks are swept after pass 4; an iteration that marks nothing ends the run.
//
// Each pass scans in its own order (see kScanOrders), which visits the object
// neighbour a template asks for after the centre. On a grid of 0, 50 and 255
// the order within a pass therefore changes nothing, and the worker decides a
// whole pass at once (see StentifordThread), listing the marks in the pass's
// order afterwards. A grid
// holding other values (grey levels left by a stopped medial-axis run) has
// pixels whose marking changes their neighbours' tests: it is scanned plainly,
// in the orders exactly.
#include "algorithms/stentiford.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "algorithms/fast_thinning.h"
#include "algorithms/ring_code.h"

namespace ostrelo {
namespace {
constexpr std::uint8_t X = CELL_ANY;
constexpr std::uint8_t O = PIXEL_OBJECT;
constexpr std::uint8_t B = PIXEL_BACKGROUND;
}  // namespace

const Template kStentifordTemplates[4] = {
    {X, B, X, X, O, X, X, O, X},  // top: N background, centre and S object
    {X, X, X, B, O, O, X, X, X},  // left: W background, centre and E object
    {X, O, X, X, O, X, X, B, X},  // bottom: S background, centre and N object
    {X, X, X, O, O, B, X, X, X},  // right: E background, centre and W object
};

std::optional<Template> StentifordTemplateOfFrame(std::size_t frameIndex) {
  if (frameIndex == 0) return std::nullopt;
  return kStentifordTemplates[(frameIndex - 1) % 4];
}

namespace {

// Which axis the outer loop walks and in which direction each loop runs.
struct ScanOrder {
  bool rowsOuter;
  bool outerDescending;
  bool innerDescending;
};

constexpr ScanOrder kScanOrders[4] = {
    {true, false, false},  // rows from the top, each left to right
    {false, false, true},  // columns from the left, each bottom to top
    {true, true, true},    // rows from the bottom, each right to left
    {false, true, false},  // columns from the right, each top to bottom
};

// The i-th interior index (0-based) along an axis of `size` cells.
std::int32_t InteriorIndex(std::int32_t size, std::int32_t i, bool descending) {
  return descending ? size - 2 - i : 1 + i;
}

using detail::StentifordShouldMark;

// False when stopped before the pass was through; its marks so far stay in
// the grid, never shown.
bool RunPass(int pass, PixelGrid& grid, MarkList& marks, WorkerContext& run) {
  marks.clear();
  const Template& cells = kStentifordTemplates[pass];
  const ScanOrder& order = kScanOrders[pass];
  const std::int32_t outerSize = order.rowsOuter ? grid.rows : grid.cols;
  const std::int32_t innerSize = order.rowsOuter ? grid.cols : grid.rows;
  if (run.StopRequested()) return false;  // asked before every pass, however small
  for (std::int32_t i = 0; i < outerSize - 2; ++i) {
    if (i > 0 && run.StopRequested()) return false;
    const std::int32_t outer = InteriorIndex(outerSize, i, order.outerDescending);
    for (std::int32_t j = 0; j < innerSize - 2; ++j) {
      const std::int32_t inner = InteriorIndex(innerSize, j, order.innerDescending);
      const std::int32_t r = order.rowsOuter ? outer : inner;
      const std::int32_t c = order.rowsOuter ? inner : outer;
      if (StentifordShouldMark(cells, grid, r, c)) {
        // A pixel an earlier pass of the iteration marked may be marked
        // again, which changes nothing: it is not listed as a change.
        if (grid[r][c] != PIXEL_MARKED) marks.push_back({r, c});
        MarkPixel(grid, r, c);
      }
    }
  }
  return true;
}

}  // namespace

// The three tests only read the grid, so their order changes no outcome; the
// crossing number goes before the end-point test because it rejects the
// background, most of any picture, without reading a neighbour.
bool detail::StentifordShouldMark(const Template& cells, const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  return MatchTemplate(cells, grid, r, c) && CrossingNumber(grid, r, c) == 1 && !IsEndPoint(grid, r, c);
}

bool MatchTemplate(const Template& cells, const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  // Every template asks for an object centre; any other centre is left to
  // the end-point and crossing tests.
  if (grid[r][c] != PIXEL_OBJECT) return true;
  for (std::int32_t i = 0; i < 3; ++i) {
    for (std::int32_t j = 0; j < 3; ++j) {
      const std::uint8_t wanted = cells[static_cast<std::size_t>(3 * i + j)];
      if (wanted != CELL_ANY && wanted != grid[r - 1 + i][c - 1 + j]) return false;
    }
  }
  return true;
}

namespace {

// The run loop, whichever way the passes find their pixels.
// markPass(pass, marks) marks a pass and lists the cells it marked, or
// answers false when the user stopped the run before it was through. A
// stopped pass is dropped unseen: on a large image it would hold the end of
// the run back by a whole pass, and the run ends on its last publish anyway.
template <class MarkPass, class Sweep>
int ThinToTheEnd(GridPtr grid, WorkerContext& run, MarkPass markPass, Sweep sweep) {
  MarkList marks;
  bool swept = false;
  while (!run.StopRequested()) {
    for (int pass = 0; pass < 4; ++pass) {
      run.WaitForStep();
      if (!markPass(pass, marks)) return run.WorkerEnd(std::move(grid));
      run.ShowTemplate(kStentifordTemplates[pass]);
      run.PublishGrid(*grid, FrameChange::Marks(marks, swept));
      swept = false;
    }
    // The swept grid is shown only with the next pass 1, so after a stop the
    // last marks stay red.
    if (sweep() == 0) break;
    swept = true;
  }
  return run.WorkerEnd(std::move(grid));
}

// Where a template asks for its one object neighbour, relative to the centre.
struct Offset {
  int dr;
  int dc;
};

constexpr Offset ObjectNeighbourOf(const Template& cells) {
  for (int i = 0; i < 9; ++i) {
    if (i != 4 && cells[static_cast<std::size_t>(i)] == PIXEL_OBJECT) return {i / 3 - 1, i % 3 - 1};
  }
  return {0, 0};
}

const std::array<BitThinning::PassRule, 4>& PassRules() {
  static const std::array<BitThinning::PassRule, 4> rules = [] {
    std::array<BitThinning::PassRule, 4> built{};
    for (std::size_t pass = 0; pass < 4; ++pass) {
      const Template& cells = kStentifordTemplates[pass];
      built[pass].ring = TabulateRing([&cells](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
        return StentifordShouldMark(cells, grid, r, c);
      });
      const Offset object = ObjectNeighbourOf(cells);
      built[pass].objectNeighbour = BitThinning::ObjectNeighbour{object.dr, object.dc};
    }
    return built;
  }();
  return rules;
}

// Puts marks listed row by row, left to right, into the scan order of `pass`.
void ListInScanOrder(int pass, MarkList& marks, MarkList& spare) {
  const ScanOrder& order = kScanOrders[pass];
  if (!order.rowsOuter) {
    // Column by column: a stable sort by column keeps the rows in the order
    // they come in, so they are reversed first where the scan climbs.
    if (order.innerDescending) std::reverse(marks.begin(), marks.end());
    std::int32_t columns = 0;
    for (const GridCell& cell : marks) columns = std::max(columns, cell.col + 1);
    std::vector<std::size_t> starts(static_cast<std::size_t>(columns) + 1, 0);
    for (const GridCell& cell : marks) {
      const std::int32_t key = order.outerDescending ? columns - 1 - cell.col : cell.col;
      ++starts[static_cast<std::size_t>(key) + 1];
    }
    for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
    spare.resize(marks.size());
    for (const GridCell& cell : marks) {
      const std::int32_t key = order.outerDescending ? columns - 1 - cell.col : cell.col;
      spare[starts[static_cast<std::size_t>(key)]++] = cell;
    }
    marks.swap(spare);
  } else if (order.outerDescending) {
    // Rows from the bottom, each right to left: the list backwards.
    std::reverse(marks.begin(), marks.end());
  }
}

// The plain run once the grid is known to exist.
int ScanToTheEnd(GridPtr grid, WorkerContext& run) {
  PixelGrid& cells = *grid;
  return ThinToTheEnd(
      std::move(grid), run,
      [&cells, &run](int pass, MarkList& marks) { return RunPass(pass, cells, marks, run); },
      [&cells] { return SweepMarked(cells); });
}

}  // namespace

int PlainStentifordThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  // Without a grid there is nothing to thin; the run still ends properly.
  if (!grid) return run.WorkerEnd(std::move(grid));
  return ScanToTheEnd(std::move(grid), run);
}

// The ring table reads a mark as the object it was, as the end-point and
// crossing tests do; only the template tells them apart, on the one object
// neighbour it asks for, so that cell is read exactly. A pass's marks change
// no outcome later in the same pass: its scan visits the object neighbour
// after the centre, and the other cells a mark could change are read with
// marks as object. So the bit planes, which decide a whole pass before
// marking, mark what the scan marks; the marks are then put in its order.
int StentifordThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  if (!grid) return run.WorkerEnd(std::move(grid));
  const auto stopped = [&run] { return run.StopRequested(); };
  // A stop while the planes are built leaves them null: the plain loop then
  // ends at its first stop test.
  // Four passes decide each word of an edge, so the frontier, which drops the
  // passes a pixel's ring rules out, did less work from the first sweep on
  // everywhere but in the first iteration of a texture (docs/performance.md).
  std::unique_ptr<FastThinning> thinning =
      FastThinning::For(*grid, std::span(PassRules()), std::numeric_limits<double>::infinity(), stopped);
  if (!thinning) return ScanToTheEnd(std::move(grid), run);
  MarkList spare;
  auto markPass = [&thinning, &stopped, &spare](int pass, MarkList& marks) {
    if (!thinning->MarkPass(pass, marks, stopped)) return false;
    ListInScanOrder(pass, marks, spare);
    return true;
  };
  return ThinToTheEnd(std::move(grid), run, markPass, [&thinning] { return thinning->Sweep(); });
}

}  // namespace ostrelo
