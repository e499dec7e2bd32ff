// Guo-Hall thinning in two alternating subiterations (Guo and Hall, 1989).
//
//     x4 x3 x2     The neighbours x1..x8 go counter-clockwise from the east;
//     x5 P  x1     x9 is x1 again. An object pixel P (value exactly 0) is
//     x6 x7 x8     deleted by a subiteration when
//                    C(P) = 1, C(P) = #{i in 1..4 : !x(2i-1) and (x(2i) or x(2i+1))},
//                    2 <= N(P) <= 3, N(P) = min(N1, N2),
//                      N1 = sum over k of (x(2k-1) or x(2k)),
//                      N2 = sum over k of (x(2k) or x(2k+1)),
//                    and its own test: first (x2 or x3 or !x8) and x1 is false,
//                                      second (x6 or x7 or !x4) and x5 is false.
//
// x is true for a neighbour that is not background (255), so a mark (50)
// reads as the object it was and a subiteration decides every pixel on the
// grid as it stood when it began. Its marks are published, then swept. The
// run ends once two subiterations in a row delete nothing: then neither can
// change the grid again, and the result is the fixed point of both, which is
// what a loop over whole iterations until one changes nothing ends on.
#include "algorithms/guo_hall.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "algorithms/ring_code.h"
#include "algorithms/fast_thinning.h"

namespace ostrelo {
namespace {

using Subiteration = detail::GuoHallSubiteration;

// x1..x8 (index 1..8; 0 unused) as "not background"; x[9] is x[1].
std::array<bool, 10> PaperNeighbours(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  // Our ring numbers N as 1 and goes clockwise; the paper starts east and goes the other way.
  constexpr int kRingOf[9] = {0, 3, 2, 1, 8, 7, 6, 5, 4};
  std::array<bool, 10> x{};
  for (int i = 1; i <= 8; ++i) x[i] = NeighbourAt(grid, r, c, kRingOf[i]) != PIXEL_BACKGROUND;
  x[9] = x[1];
  return x;
}

}  // namespace

namespace detail {

int GuoHallConnectivity(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  const std::array<bool, 10> x = PaperNeighbours(grid, r, c);
  int count = 0;
  for (int i = 1; i <= 4; ++i) count += !x[2 * i - 1] && (x[2 * i] || x[2 * i + 1]) ? 1 : 0;
  return count;
}

int GuoHallNeighbourPairs(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  const std::array<bool, 10> x = PaperNeighbours(grid, r, c);
  int n1 = 0;
  int n2 = 0;
  for (int k = 1; k <= 4; ++k) {
    n1 += x[2 * k - 1] || x[2 * k] ? 1 : 0;
    n2 += x[2 * k] || x[2 * k + 1] ? 1 : 0;
  }
  return n1 < n2 ? n1 : n2;
}

bool GuoHallPairsHold(int pairs) { return pairs >= 2 && pairs <= 3; }

bool GuoHallDirectionHolds(Subiteration which, const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  const std::array<bool, 10> x = PaperNeighbours(grid, r, c);
  if (which == Subiteration::First) return !((x[2] || x[3] || !x[8]) && x[1]);
  return !((x[6] || x[7] || !x[4]) && x[5]);
}

bool GuoHallShouldDelete(Subiteration which, const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (grid[r][c] != PIXEL_OBJECT) return false;
  return GuoHallConnectivity(grid, r, c) == 1 && GuoHallPairsHold(GuoHallNeighbourPairs(grid, r, c)) &&
         GuoHallDirectionHolds(which, grid, r, c);
}

}  // namespace detail

namespace {

using detail::GuoHallShouldDelete;

// False when stopped before the subiteration was through; its marks so far
// stay in the grid, never shown.
bool ScanSubiteration(Subiteration which, PixelGrid& grid, MarkList& marks, WorkerContext& run) {
  marks.clear();
  if (run.StopRequested()) return false;
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    if (r > 1 && run.StopRequested()) return false;
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (GuoHallShouldDelete(which, grid, r, c)) {
        MarkPixel(grid, r, c);
        marks.push_back({r, c});
      }
    }
  }
  return true;
}

// One subiteration is one Step: it marks, shows the marks and sweeps them.
// markPass(which, marks) lists the cells it marked, or answers false when the
// user stopped the run before it was through.
//
// Unlike Zhang-Suen's run, one idle subiteration does not end it: the other
// may still delete. So after an idle one the next is decided at once; if it
// is idle too the run ends there, unshown, and the idle frame is the last.
// Whether a frame is the last thus follows from the frame alone.
template <class MarkPass, class Sweep>
int ThinToTheEnd(GridPtr grid, WorkerContext& run, MarkPass markPass, Sweep sweep) {
  MarkList marks;
  bool swept = false;
  Subiteration next = Subiteration::First;
  bool decided = false;  // `marks` already holds the next subiteration's
  while (!run.StopRequested()) {
    if (!decided) {
      run.WaitForStep();
      // A stopped subiteration is dropped unseen, as Zhang-Suen's passes are.
      if (!markPass(next, marks)) break;
    } else {
      run.WaitForStep();
    }
    run.PublishGrid(*grid, FrameChange::Marks(marks, swept));
    swept = true;
    next = next == Subiteration::First ? Subiteration::Second : Subiteration::First;
    decided = false;
    if (sweep() != 0) continue;
    if (!markPass(next, marks) || marks.empty()) break;
    decided = true;
  }
  return run.WorkerEnd(std::move(grid));
}

const std::array<BitThinning::PassRule, 2>& SubiterationRules() {
  static const std::array<BitThinning::PassRule, 2> rules = {
      BitThinning::PassRule{TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
                              return GuoHallShouldDelete(Subiteration::First, grid, r, c);
                            }),
                            std::nullopt},
      BitThinning::PassRule{TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
                              return GuoHallShouldDelete(Subiteration::Second, grid, r, c);
                            }),
                            std::nullopt},
  };
  return rules;
}

int ScanToTheEnd(GridPtr grid, WorkerContext& run) {
  PixelGrid& cells = *grid;
  return ThinToTheEnd(
      std::move(grid), run,
      [&cells, &run](Subiteration which, MarkList& marks) {
        return ScanSubiteration(which, cells, marks, run);
      },
      [&cells] { return SweepMarked(cells); });
}

}  // namespace

int PlainGuoHallThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  if (!grid) return run.WorkerEnd(std::move(grid));
  return ScanToTheEnd(std::move(grid), run);
}

// Every test reads a neighbour only as background or not and the centre must
// be object, so one ring table per subiteration decides a pixel exactly, and
// a mark changes no outcome: the bit planes and the frontier, which decide a
// whole subiteration before marking, mark what the scan marks, in its order.
int GuoHallThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  if (!grid) return run.WorkerEnd(std::move(grid));
  const auto stopped = [&run] { return run.StopRequested(); };
  // The planes while the subiterations mark two pixels or more per word
  // decided: a texture's first ones. On silhouettes, text and blobs the
  // frontier soon does less work (docs/performance.md).
  std::unique_ptr<FastThinning> thinning =
      FastThinning::For(*grid, std::span(SubiterationRules()), 2.0, stopped);
  if (!thinning) return ScanToTheEnd(std::move(grid), run);
  return ThinToTheEnd(
      std::move(grid), run,
      [&thinning, &stopped](Subiteration which, MarkList& marks) {
        return thinning->MarkPass(static_cast<int>(which), marks, stopped);
      },
      [&thinning] { return thinning->Sweep(); });
}

}  // namespace ostrelo
