// The run control's only way to the window.
//
// The Qt implementation carries every call out on the GUI thread and returns
// when the change is complete; the headless one records the calls for tests
// and ostrelo-batch.
#pragma once

#include <optional>
#include <string>

#include "algorithms/worker_context.h"
#include "core/image_store.h"
#include "run/ui_state.h"

namespace ostrelo {

class UiPort {
 public:
  virtual ~UiPort() = default;

  // The controls take the look the front end gives `state`; `source` is
  // the kind of the picture loaded, whose loaded state may read differently.
  virtual void ShowState(UiState state, PictureSource source) = 0;
  // The value box shows the threshold, truncated toward zero, in base 10.
  virtual void ShowThresholdValue(int value) = 0;
  virtual void ShowProgressDialog(bool shown) = 0;
  // No template: hide the nine cells and keep their values.
  virtual void ShowTemplate(const std::optional<Template>& cells) = 0;
  // Marks the view for a later paint, without erasing. Never waits for the
  // paint.
  virtual void InvalidateView() = 0;
  // True when every published image must reach the port (a recorder of
  // frames); otherwise a fast-forwarding run may leave out publishes that
  // would be overwritten before a paint could show them.
  virtual bool NeedsEveryPublish() const = 0;
  // Erases and repaints the view before returning.
  virtual void RedrawView() = 0;
  // The end-of-run message box; returns when the user has closed it.
  virtual int ShowEndMessage(const std::string& text) = 0;
  // The window is going away: answer every pending and later request at once
  // and close the open end message boxes, so a worker never waits on it.
  virtual void ReleaseWaiters() = 0;
};

}  // namespace ostrelo
