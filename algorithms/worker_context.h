// What a skeleton method may ask of the run that drives it.
//
// The method bodies know nothing of threads, events or windows: they pause,
// publish and end through this interface, which the run control implements
// and the tests fake.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "algorithms/pixel_grid.h"
#include "core/huge_page_allocator.h"

namespace ostrelo {

using Template = std::array<std::uint8_t, 9>;  // 3x3, row by row; cell 4 is the centre

struct GridCell {
  std::int32_t row = 0;
  std::int32_t col = 0;
};

// The cells a thinning pass marks. A texture's first pass marks a third of
// the picture: in huge pages, so that the list costs no fault per 4 KiB.
using MarkList = LargeVector<GridCell>;

// Empties `marks` and makes room for exactly `count` of them.
inline void MakeRoomForMarks(MarkList& marks, std::size_t count) {
  marks.clear();
  LetGoOfRoomBeyond(marks, count);
  marks.reserve(count);
}

// The part of a run a frame belongs to: a thinning pass, one of the medial
// axis's three stages, or a spur removed after the method.
enum class FrameStage : std::uint8_t { Thinning, Border, Distances, Skeleton, Pruning };

// What one publish changed since the previous one, so that a run's frames can
// be kept as changes instead of whole grids.
struct FrameChange {
  enum class Kind : std::uint8_t {
    // Any cell may differ: the grid is taken as it stands.
    Whole,
    // `cells` turned from object to marked; when `swept`, every cell marked
    // before (in the grid as it came, too) turned into background first.
    Marks,
    // `cells` holds the one cell measured, whose distance before the stretch
    // is `distance`; every measured cell is shown stretched by `stretch`.
    // The map starts blank (all 255) at the stage's first cell.
    Distance,
  };
  Kind kind = Kind::Whole;
  FrameStage stage = FrameStage::Thinning;
  std::span<const GridCell> cells;
  bool swept = false;
  std::uint8_t distance = 0;
  unsigned stretch = 1;

  static FrameChange WholeGrid(FrameStage stage) {
    FrameChange change;
    change.stage = stage;
    return change;
  }
  static FrameChange Marks(std::span<const GridCell> marked, bool swept) {
    FrameChange change;
    change.kind = Kind::Marks;
    change.cells = marked;
    change.swept = swept;
    return change;
  }
  // `measured` must outlive the publish.
  static FrameChange Distance(const GridCell& measured, std::uint8_t distance, unsigned stretch) {
    FrameChange change;
    change.kind = Kind::Distance;
    change.stage = FrameStage::Distances;
    change.cells = std::span<const GridCell>(&measured, 1);
    change.distance = distance;
    change.stretch = stretch;
    return change;
  }
};

class WorkerContext {
 public:
  virtual ~WorkerContext() = default;

  // The run has started: hides the template cells, signals "Iniciado".
  virtual void WorkerBegin() = 0;
  // Pauses until the user releases one step, unless fast forward is on or
  // the user has stopped the run.
  virtual void WaitForStep() = 0;
  // Shows `grid` in the working image and clears "Avanzar". `change` says
  // how it differs from the grid of the previous publish; the grid need not
  // stay unchanged after the call.
  virtual void PublishGrid(const PixelGrid& grid, const FrameChange& change) = 0;
  // Ends the run: takes the grid, shows the end message; returns its answer.
  virtual int WorkerEnd(GridPtr grid) = 0;
  // Zero-time-out test of "Detener": the user's stop, nothing else.
  virtual bool StopRequested() = 0;

  // Shows a pass's template in the progress dialog.
  virtual void ShowTemplate(const Template& cells) = 0;
  // Puts the interface into the running state, which clears fast forward;
  // after a Stop it changes nothing, and the run goes on to its end.
  virtual void EnterRunningState() = 0;
  // Switches the display palette between the grey ramp and black-and-white.
  virtual void UseGreyPalette() = 0;
  virtual void UseBinaryPalette() = 0;
};

}  // namespace ostrelo
