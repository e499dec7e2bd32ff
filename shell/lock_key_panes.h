// The status bar's lock-key panes: "MAY", "NUM" and "DESP", each shown while
// Caps Lock, Num Lock or Scroll Lock is on.
//
// The locks are read from the X keyboard extension where the program runs on
// X11; elsewhere (offscreen, Wayland) they cannot be read and the panes stay
// hidden rather than show a guess.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>

class QLabel;
class QStatusBar;

namespace ostrelo {

struct LockState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

class CLockKeyPanes : public QObject {
  Q_OBJECT

 public:
  enum Pane { kCaps, kNum, kScroll };

  // Adds the three panes to the right of `statusBar` and keeps them current.
  explicit CLockKeyPanes(QStatusBar& statusBar);

  // Shows each pane whose lock is on; no state hides all three.
  void ShowLocks(const std::optional<LockState>& state);
  QLabel* PaneLabel(Pane pane) const { return m_panes[pane]; }

  // The locks as the keyboard has them now; nothing where they cannot be read.
  static std::optional<LockState> ReadLockState();

 private:
  std::array<QLabel*, 3> m_panes{};
  QTimer m_poll;  // the keyboard announces nothing we can hear without X events
};

}  // namespace ostrelo
