// What a skeleton method may ask of the run that drives it.
//
// The method bodies know nothing of threads, events or windows: they pause,
// publish and end through this interface, which the run control implements
// and the tests fake.
#pragma once

#include <array>
#include <cstdint>

#include "algorithms/pixel_grid.h"

namespace ostrelo {

using Template = std::array<std::uint8_t, 9>;  // 3x3, row by row; cell 4 is the centre

class WorkerContext {
 public:
  virtual ~WorkerContext() = default;

  // The run has started: hides the template cells, signals "Iniciado".
  virtual void WorkerBegin() = 0;
  // Pauses until the user releases one step, unless fast forward is on or
  // the user has stopped the run.
  virtual void WaitForStep() = 0;
  // Shows `grid` in the working image and clears "Avanzar".
  virtual void PublishGrid(const PixelGrid& grid) = 0;
  // Ends the run: takes the grid, shows the end message; returns its answer.
  virtual int WorkerEnd(GridPtr grid) = 0;
  // Zero-time-out test of "Detener".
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
