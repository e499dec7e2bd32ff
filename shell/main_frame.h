// The program's only top-level window: the image view in the middle, a
// dockable toolbar with five command slots above it, a status bar below, and
// the threshold label, value box and slider at the right-hand end of the
// toolbar's band.
//
// The frame owns the document, the view, the progress dialog, the Qt UiPort
// and the run control, declared in that order so that the run control goes
// first: it stops and joins any worker before the windows the worker reaches
// are destroyed.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "core/image_document.h"
#include "run/ui_port.h"
#include "shell/state_look.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolBar;

namespace ostrelo {

class CBackgroundJob;
class CImageView;
class CLockKeyPanes;
class CProgressDialog;
class QtUiPort;
class RunControl;

// A threshold control's place: x from the client area's right edge, y from
// the top of the toolbar's band.
struct ControlPlace {
  int fromRight;
  int y;
  int width;
  int height;
};

inline constexpr ControlPlace kThresholdLabelPlace{288, 2, 50, 20};
inline constexpr ControlPlace kValueBoxPlace{236, 3, 32, 18};
inline constexpr ControlPlace kThresholdSliderPlace{202, 2, 200, 20};
// The automatic threshold's button, left of the label; hidden while the
// toolbar's buttons reach under it.
inline constexpr ControlPlace kAutoThresholdPlace{334, 2, 42, 20};
// The slider's widest: one pixel for each of its values.
inline constexpr int kMostSliderGrowth = 311;

// Sets the slider to Otsu's threshold of the loaded picture: the "Auto"
// button and Acciones > "Umbral automático".
inline constexpr int ID_AUTO_THRESHOLD = 32801;

// The smallest outer size of the window, borders included.
inline constexpr int kMinimumFrameWidth = 438;
inline constexpr int kMinimumFrameHeight = 128;

// The five toolbar slots (0, 2, 3, 4, 5; slot 1 is the separator) with their
// own commands and the commands the toolbar starts with. Slot 4 starts on a
// command nothing serves, so its button is disabled until the first state.
inline constexpr std::array<int, kToolbarSlotCount> kSlotOwnCommands{
    ID_OPEN_BMP, ID_STEP, ID_FAST_FORWARD, ID_STOP, ID_RESTART};
inline constexpr std::array<int, kToolbarSlotCount> kSlotStartCommands{
    ID_OPEN_BMP, ID_STEP, ID_FAST_FORWARD, ID_TOOLBAR_SLOT4_RESOURCE, ID_RESTART};

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Titles the window and builds its controls; false when the frame cannot
  // run (a control it needs or the toolbar's images could not be made).
  bool LoadFrame();

  ImageDocument& Document() { return m_document; }
  CImageView& View() { return *m_imageView; }
  CProgressDialog& ProgressDialog() { return *m_progressDialog; }
  QtUiPort& Port() { return *m_uiPort; }
  RunControl& Run() { return *m_runControl; }

  // The look of an interface state: slider, status text, then the five slot
  // bindings; the Auto button follows the slider where a picture is loaded.
  // GUI thread only; the port brings other threads' requests here.
  void ApplyLook(const StateLook& look);
  void ShowThresholdValue(int value);
  // The status bar's message pane.
  void ShowStatusText(const QString& text);
  // What the message pane says once a menu closes or the pointer leaves the toolbar.
  void ShowIdleText();
  QString StatusText() const;

  // Binds toolbar slot `slot` (0 to 4) to `command`. Bound to its own command
  // the button is enabled; bound to anything else it is disabled.
  void SetButtonInfo(int slot, int command);
  int SlotCommand(int slot) const { return m_slotCommands[static_cast<std::size_t>(slot)]; }
  QAction* SlotAction(int slot) const { return m_slotActions[static_cast<std::size_t>(slot)]; }

  QSlider* ThresholdSlider() const { return m_thresholdSlider; }
  // Waits for the thresholding the slider started, if any, and shows it:
  // before any command that reads or changes the image.
  void SettleThreshold();
  QLineEdit* ValueBox() const { return m_valueBox; }
  // Enter in the value box: the typed threshold, clamped, on the slider.
  void ApplyTypedThreshold();
  QLabel* ThresholdLabel() const { return m_thresholdLabel; }
  QPushButton* AutoThresholdButton() const { return m_autoThresholdButton; }
  QToolBar* ToolBar() const { return m_toolBar; }
  CLockKeyPanes* LockKeyPanes() const { return m_lockKeyPanes; }

 signals:
  // A toolbar slot was pressed; the application carries the command out.
  void CommandIssued(int command);
  // Slot `slot` was bound anew; `offered` says whether its button can be pressed.
  void SlotBound(int slot, bool offered);
  // A file was dropped on the window while an open would be accepted.
  void FileDropped(const QString& localPath);
  // The window is closing; what it should remember is still as the user left it.
  void Closing();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A single local file is taken, in the states where the open command is.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // No menu of docking windows: the toolbar is not offered back once closed.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  int OnCreate();
  bool CreateToolBar();
  void CreateThresholdControls();
  // Keeps the threshold controls at their distances from the right edge.
  void OnSize(int cx);
  // A slider movement; `thumbTracking` while the thumb is being dragged.
  void OnHScroll(bool thumbTracking);
  // Thresholds the picture at the document's threshold on another thread.
  void ThresholdInBackground();
  // Keeps the outer size at least the minimum.
  void OnSizing();
  void OnSetFocus();
  // The dropped file, or an empty string when the drop is not one to take now.
  QString DroppedFile(const QDropEvent& event) const;
  void AnswerDrag(QDropEvent& event) const;

  ImageDocument m_document;
  std::unique_ptr<CImageView> m_imageView;
  std::unique_ptr<CProgressDialog> m_progressDialog;  // a tool window of this one, owned here
  QSlider* m_thresholdSlider = nullptr;
  QToolBar* m_toolBar = nullptr;
  QStatusBar* m_statusBar = nullptr;
  QLineEdit* m_valueBox = nullptr;
  QLabel* m_thresholdLabel = nullptr;
  QPushButton* m_autoThresholdButton = nullptr;
  CLockKeyPanes* m_lockKeyPanes = nullptr;
  std::array<QAction*, kToolbarSlotCount> m_slotActions{};
  std::array<int, kToolbarSlotCount> m_slotCommands = kSlotStartCommands;
  // A slider's thresholding under way; joined before the document goes.
  std::unique_ptr<CBackgroundJob> m_thresholding;
  std::unique_ptr<QtUiPort> m_uiPort;
  std::unique_ptr<RunControl> m_runControl;  // last: destroyed first
};

}  // namespace ostrelo
