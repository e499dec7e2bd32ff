// CLockKeyPanes: three permanent status-bar labels and the poll that reads
// the keyboard's lock indicators through XKB.
#include "shell/lock_key_panes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

// X11 headers last: their macros (None, Bool, Status...) clash with Qt's names.
#if QT_CONFIG(xcb) && defined(OSTRELO_HAVE_X11)
#include <X11/XKBlib.h>
#define OSTRELO_READ_XKB 1
#endif

namespace ostrelo {

namespace {

constexpr int kPollMilliseconds = 250;
// Text k labels pane k, so the order must match the kCaps, kNum and kScroll indices in ShowLocks.
// The strings are only marked for translation here; tr() looks them up in the constructor.
constexpr std::array<const char*, 3> kPaneTexts = {QT_TRANSLATE_NOOP("ostrelo::CLockKeyPanes", "MAY"),
                                                   QT_TRANSLATE_NOOP("ostrelo::CLockKeyPanes", "NUM"),
                                                   QT_TRANSLATE_NOOP("ostrelo::CLockKeyPanes", "DESP")};

#ifdef OSTRELO_READ_XKB
// Null without a QGuiApplication or when Qt runs on another platform plugin, such as Wayland. The
// connection belongs to Qt, so callers must not close it.
Display* X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

bool IndicatorOn(Display* display, const char* name) {
  Bool on = False;
  const Atom atom = XInternAtom(display, name, False);
  // The return value says whether the keyboard has an indicator of that name, and `on` carries its
  // state; a missing indicator therefore reads as off.
  return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}
#endif

}  // namespace

CLockKeyPanes::CLockKeyPanes(QStatusBar& statusBar) : QObject(&statusBar) {
  for (std::size_t k = 0; k < m_panes.size(); ++k) {
    m_panes[k] = new QLabel(tr(kPaneTexts[k]), &statusBar);
    m_panes[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panes[k]->setAlignment(Qt::AlignCenter);
    statusBar.addPermanentWidget(m_panes[k]);
  }
  const std::optional<LockState> now = ReadLockState();
  ShowLocks(now);
  // The first read decides whether polling is worthwhile: without an X11 display the timer never
  // starts and no later read is tried.
  if (now) {
    connect(&m_poll, &QTimer::timeout, this, [this] { ShowLocks(ReadLockState()); });
    m_poll.start(kPollMilliseconds);
  }
}

void CLockKeyPanes::ShowLocks(const std::optional<LockState>& state) {
  const LockState locks = state.value_or(LockState{});
  m_panes[kCaps]->setVisible(locks.caps);
  m_panes[kNum]->setVisible(locks.num);
  m_panes[kScroll]->setVisible(locks.scroll);
}

std::optional<LockState> CLockKeyPanes::ReadLockState() {
#ifdef OSTRELO_READ_XKB
  if (Display* display = X11Display()) {
    // The values fill LockState by position, so the order of these reads matters.
    return LockState{IndicatorOn(display, "Caps Lock"), IndicatorOn(display, "Num Lock"),
                     IndicatorOn(display, "Scroll Lock")};
  }
#endif
  return std::nullopt;
}

}  // namespace ostrelo
