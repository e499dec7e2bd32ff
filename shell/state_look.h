// The window's look of each run state: the threshold slider, the status
// line and the command each toolbar slot is bound to.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/image_store.h"
#include "run/ui_state.h"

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

// The catalogue context of the status texts.
inline constexpr char kStateLookContext[] = "StateLook";

// The look of each state; null for an id that is not a state. A picture
// converted from another kind is loaded with a status text of its own.
const StateLook* LookOf(int state, PictureSource source = PictureSource::Bmp8File);

}  // namespace ostrelo
