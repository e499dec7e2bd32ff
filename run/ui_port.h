// The run control's only way to the window.
//
// The Qt implementation carries every call out on the GUI thread and returns
// when the change is complete; the headless one records the calls for tests
// and ostrelo-batch.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "algorithms/worker_context.h"

namespace ostrelo {

// Command ids that toolbar slots are bound to.
enum CommandId : int {
  ID_UNBOUND = -2,  // no handler: the slot's button is disabled
  ID_OPEN_BMP = 57601,
  ID_APP_EXIT = 57665,
  ID_METHOD_STENTIFORD = 32770,
  ID_METHOD_AXIS_CITYBLOCK = 138,
  ID_METHOD_AXIS_CHESSBOARD = 139,
  ID_METHOD_AXIS_EUCLIDEAN = 140,
  ID_METHOD_ZHANG_SUEN = 32772,
  ID_STEP = 32774,
  ID_FAST_FORWARD = 32775,
  ID_STOP = 32783,
  ID_RESTART = 32782,
  ID_ZOOM_25 = 32773,
  ID_ZOOM_50 = 32776,
  ID_ZOOM_100 = 32777,
  ID_ZOOM_200 = 32778,
  ID_ZOOM_400 = 32779,
  ID_ZOOM_600 = 32780,
  ID_ZOOM_800 = 32781,
  ID_VIEW_STATUS_BAR = 59393,
  ID_APP_ABOUT = 57664,
  ID_TOOLBAR_SLOT4_RESOURCE = 32784,  // slot 4's command before the first state: no handler
};

inline constexpr int kToolbarSlotCount = 5;  // slots 0, 2, 3, 4, 5; slot 1 is a separator

// The controls' look of one interface state.
struct StateLook {
  bool sliderEnabled = false;
  std::optional<std::string> statusText;  // absent: leave the status line as it is
  std::array<int, kToolbarSlotCount> slotCommands{};
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Slider, then status text, then the five slot bindings in slot order.
  virtual void ApplyLook(const StateLook& look) = 0;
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
