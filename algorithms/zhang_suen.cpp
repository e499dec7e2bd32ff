// Zhang-Suen thinning in two alternating passes.
//
//     NW N NE      A pass deletes an object pixel P (value exactly 0) when
//     W  P  E        1. 2 <= B <= 6, B = neighbours that are not background,
//     SW S SE        2. A == 1, A = crossing number (marks count as object),
//                    3, 4. its pass's direction conditions hold:
//                       pass 1 (north-west): N, E or W background, and N, S or W;
//                       pass 2 (south-east): N, E or S background, and E, S or W.
//
// Background means 255 exactly. The north-west pass runs first, so a bar two
// pixels thick keeps its lower row or its right column. A pixel is marked
// (50) the moment it passes, and since every condition treats a mark as the
// object it was, a pass decides all pixels on the grid as it stood when the
// pass began. The marks are published, then swept; the run ends on the first
// pass that deletes nothing, whichever of the two it is.
#include "algorithms/zhang_suen.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "algorithms/fast_thinning.h"
#include "algorithms/ring_code.h"

namespace ostrelo {
namespace {

using Pass = detail::ZhangSuenPass;

bool IsBackground(std::uint8_t value) { return value == PIXEL_BACKGROUND; }

}  // namespace

namespace detail {

bool ZhangSuenCountHolds(int nonBackground) { return nonBackground >= 2 && nonBackground <= 6; }

// Each pass's direction test is two conditions, each asking one of three
// neighbours to be background; together they read as "N or W, or E and S
// both" for the north-west pass.
std::array<bool, 2> ZhangSuenDirectionConditions(Pass pass, const PixelGrid& grid, std::int32_t r,
                                                 std::int32_t c) {
  const bool n = IsBackground(NeighbourAt(grid, r, c, 1));
  const bool e = IsBackground(NeighbourAt(grid, r, c, 3));
  const bool s = IsBackground(NeighbourAt(grid, r, c, 5));
  const bool w = IsBackground(NeighbourAt(grid, r, c, 7));
  if (pass == Pass::NorthWest) return {n || e || w, n || s || w};
  return {n || e || s, e || s || w};
}

bool ZhangSuenShouldDelete(Pass pass, const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  if (grid[r][c] != PIXEL_OBJECT) return false;
  const std::array<bool, 2> direction = ZhangSuenDirectionConditions(pass, grid, r, c);
  return ZhangSuenCountHolds(CountNonBackground(grid, r, c))  // condition 1
         && CrossingNumber(grid, r, c) == 1                   // condition 2
         && direction[0] && direction[1];                     // conditions 3 and 4
}

}  // namespace detail

namespace {

using detail::ZhangSuenShouldDelete;

// False when stopped before the pass was through; its marks so far stay in
// the grid, never shown.
bool ScanPass(Pass pass, PixelGrid& grid, MarkList& marks, WorkerContext& run) {
  marks.clear();
  if (run.StopRequested()) return false;  // asked before every pass, however small
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    if (r > 1 && run.StopRequested()) return false;
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (ZhangSuenShouldDelete(pass, grid, r, c)) {
        MarkPixel(grid, r, c);
        marks.push_back({r, c});
      }
    }
  }
  return true;
}

// The run loop, whichever way the passes find their pixels. A pass is one
// Step: it marks, shows the marks, and sweeps them. markPass(pass, marks)
// lists the cells it marked, or answers false when the user stopped the run
// before it was through.
template <class MarkPass, class Sweep>
int ThinToTheEnd(GridPtr grid, WorkerContext& run, MarkPass markPass, Sweep sweep) {
  MarkList marks;
  bool swept = false;  // every publish but the first follows a sweep
  // How many marks the sweep took, or nothing for a pass cut short.
  auto runPass = [&](Pass pass) -> std::optional<std::int64_t> {
    run.WaitForStep();
    // A stopped pass is dropped unseen: on a large image it would hold the
    // end of the run back by a whole pass, and the run ends on its last
    // publish anyway.
    if (!markPass(pass, marks)) return std::nullopt;
    run.PublishGrid(*grid, FrameChange::Marks(marks, swept));
    swept = true;
    // The sweep also counts marks the grid held before the run, so those
    // alone give the other pass its turn.
    return sweep();
  };
  // A stopped run leaves the last marks it showed in red.
  while (!run.StopRequested()) {
    if (runPass(Pass::NorthWest).value_or(0) == 0) break;
    if (runPass(Pass::SouthEast).value_or(0) == 0) break;
  }
  return run.WorkerEnd(std::move(grid));
}

const std::array<BitThinning::PassRule, 2>& PassRules() {
  static const std::array<BitThinning::PassRule, 2> rules = {
      BitThinning::PassRule{TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
                              return ZhangSuenShouldDelete(Pass::NorthWest, grid, r, c);
                            }),
                            std::nullopt},
      BitThinning::PassRule{TabulateRing([](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
                              return ZhangSuenShouldDelete(Pass::SouthEast, grid, r, c);
                            }),
                            std::nullopt},
  };
  return rules;
}

// The plain run once the grid is known to exist.
int ScanToTheEnd(GridPtr grid, WorkerContext& run) {
  PixelGrid& cells = *grid;
  return ThinToTheEnd(
      std::move(grid), run,
      [&cells, &run](Pass pass, MarkList& marks) { return ScanPass(pass, cells, marks, run); },
      [&cells] { return SweepMarked(cells); });
}

}  // namespace

int PlainZhangSuenThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  // Without a grid there is nothing to thin; the run still ends properly.
  if (!grid) return run.WorkerEnd(std::move(grid));
  return ScanToTheEnd(std::move(grid), run);
}

// Every condition reads a neighbour only as background or not, and the
// centre must be object, so one ring table per pass decides a pixel exactly.
// A mark changes no outcome at all, as every condition reads it as the object
// it was; so the bit planes, which decide a whole pass before marking, mark
// what the scan marks, and list them in its order.
int ZhangSuenThread(GridPtr grid, WorkerContext& run) {
  run.WorkerBegin();
  if (!grid) return run.WorkerEnd(std::move(grid));
  const auto stopped = [&run] { return run.StopRequested(); };
  // A stop while the planes are built leaves them null: the plain loop then
  // ends at its first stop test.
  // Below half a mark per word decided the frontier did less work (a horse,
  // blobs, text and noise at 1024 and 2048, docs/performance.md).
  std::unique_ptr<FastThinning> thinning = FastThinning::For(*grid, std::span(PassRules()), 0.5, stopped);
  if (!thinning) return ScanToTheEnd(std::move(grid), run);
  return ThinToTheEnd(
      std::move(grid), run,
      [&thinning, &stopped](Pass pass, MarkList& marks) {
        return thinning->MarkPass(static_cast<int>(pass), marks, stopped);
      },
      [&thinning] { return thinning->Sweep(); });
}

}  // namespace ostrelo
