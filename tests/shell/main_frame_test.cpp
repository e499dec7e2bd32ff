// The main frame: where the threshold controls sit, the slider's rule of
// dragging versus everything else, the minimum size, the toolbar's slots in
// every state, focus, the lock-key panes and closing during a run.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <array>
#include <memory>
#include <optional>

#include "run/run_events.h"
#include "shell_fixtures.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/lock_key_panes.h"
#include "shell/main_frame.h"
#include "shell/progress_dialog.h"
#include "shell/qt_ui_port.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Pixels = std::vector<std::uint8_t>;

// The frame as the application shows it, with a menu bar above the toolbar.
std::unique_ptr<CMainFrame> ShownFrame() {
  // Opening a menu gives the bar a row of its own above the toolbar, and the bottom of that row is
  // the origin the layout test measures from.
  auto frame = std::make_unique<CMainFrame>();
  frame->menuBar()->addMenu(QStringLiteral("&Archivo"));
  // A failed load or a window that is not exposed in time gives nullptr, so each test must check
  // the pointer before using it. The unique_ptr also destroys the frame when a failed check
  // returns early.
  if (!frame->LoadFrame()) return nullptr;
  frame->show();
  if (!QTest::qWaitForWindowExposed(frame.get())) return nullptr;
  return frame;
}

// Loads one grey row 0, 50, 100, 150, 200, 250 and thresholds it at 1.
bool LoadRamp(CMainFrame& frame, const QTemporaryDir& dir) {
  // The && chain stops at the first failure, so thresholding runs only on a row that was written
  // and loaded. At threshold 1 the row becomes 0, 255, 255, 255, 255, 255.
  const auto path = WriteGreyRow(dir, QStringLiteral("ramp.bmp"), {0, 50, 100, 150, 200, 250});
  return !path.empty() && frame.View().LoadBmpFile(path) && frame.View().Binarize();
}

Pixels WorkingImage(const CMainFrame& frame) {
  // The cast is well defined because the frames passed in are created non-const. Without a working
  // image the result is an empty vector, which equals none of the six-pixel rows expected here.
  return const_cast<CMainFrame&>(frame).Document().WorkingImage().value_or(Pixels{});
}



}  // namespace

// Lets pixel rows pass through addColumn and QFETCH, which store values as QVariant. It stands
// outside the namespaces because the macro specialises a template of Qt's own.
Q_DECLARE_METATYPE(Pixels)

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs these slots in the order declared and calls the one ending in _data first, to
  // build the table for its namesake. Each test makes its own frame, so none depends on what
  // another left.
  void controlsKeepTheirDistanceFromTheRightEdge_data();
  void controlsKeepTheirDistanceFromTheRightEdge();
  void windowCannotShrinkBelowTheMinimum();
  void draggingMovesOnlyTheValueBoxUntilRelease();
  void keysRethresholdAtOnce_data();
  void keysRethresholdAtOnce();
  void valueBoxTakesATypedThreshold();
  void slotsBeforeTheFirstState();
  void slotsFollowEachState_data();
  void slotsFollowEachState();
  void pressingASlotIssuesItsBoundCommand();
  void toolbarHasSixItemsAndNoTooltips();
  void pointingAtTheToolbarShowsAnEmptyPromptThenPreparado();
  void focusMovesOnToTheView();
  void lockPanesShowOnlyLocksThatAreOn_data();
  void lockPanesShowOnlyLocksThatAreOn();
  void closingDuringARunStopsAndJoinsTheWorker();
  void closingClosesTheEndMessage();
};

void MainFrameTest::controlsKeepTheirDistanceFromTheRightEdge_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("menuShown");
  // The widths cover the slider's growth: none at the minimum, the full amount at 1200, and at 640
  // anything within the bounds.
  QTest::newRow("minimum width") << kMinimumFrameWidth << true;
  QTest::newRow("640 wide") << 640 << true;
  QTest::newRow("1200 wide") << 1200 << true;
  QTest::newRow("menu bar hidden: band at the top") << 640 << false;
}

void MainFrameTest::controlsKeepTheirDistanceFromTheRightEdge() {
  QFETCH(int, width);
  QFETCH(bool, menuShown);
  const auto frame = ShownFrame();
  QVERIFY(frame);
  frame->menuBar()->setVisible(menuShown);
  frame->resize(width, 300);
  // A window system may apply a resize later, so the width is awaited before any geometry is read.
  QTRY_COMPARE(frame->width(), width);

  // QRect::bottom() is the last row inside the rectangle, so one more gives the first row below
  // the menu bar.
  const int top = menuShown ? frame->menuBar()->geometry().bottom() + 1 : 0;
  // The slider grows left into the room beside the toolbar, one pixel a value at most.
  const int growth = frame->ThresholdSlider()->width() - 200;
  QVERIFY(growth >= 0 && growth <= kMostSliderGrowth);
  if (width >= 1200) QCOMPARE(growth, kMostSliderGrowth);
  if (width == kMinimumFrameWidth) QCOMPARE(growth, 0);
  // At 640 wide with no growth the label covers x 352 to 401, the box 404 to 435 and the slider
  // 438 to 637, leaving gaps of two pixels between them and at the right edge. Growth moves all
  // three left edges by the same amount, while the slider's right edge stays put.
  QCOMPARE(frame->ThresholdLabel()->geometry(), QRect(width - 288 - growth, top + 2, 50, 20));
  QCOMPARE(frame->ValueBox()->geometry(), QRect(width - 236 - growth, top + 3, 32, 18));
  QCOMPARE(frame->ThresholdSlider()->geometry(), QRect(width - 202 - growth, top + 2, 200 + growth, 20));
  // On top of the toolbar's band, not hidden under it.
  for (QWidget* control : {static_cast<QWidget*>(frame->ThresholdLabel()),
                           static_cast<QWidget*>(frame->ValueBox()),
                           static_cast<QWidget*>(frame->ThresholdSlider())}) {
    // childAt returns the topmost child at that point, which may be a widget inside the control,
    // hence the ancestor test. A toolbar lying over the control would be returned instead and fail
    // it.
    const QWidget* shown = frame->childAt(control->geometry().center());
    QVERIFY(shown == control || control->isAncestorOf(shown));
  }
}

void MainFrameTest::windowCannotShrinkBelowTheMinimum() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  frame->resize(100, 50);
  // frameGeometry includes the title bar and borders, so the minimum is that of the whole window,
  // not of its client area.
  QTRY_COMPARE(frame->frameGeometry().size(), QSize(kMinimumFrameWidth, kMinimumFrameHeight));
}

void MainFrameTest::draggingMovesOnlyTheValueBoxUntilRelease() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QTemporaryDir dir;
  QVERIFY(LoadRamp(*frame, dir));
  const Pixels atOne{0, 255, 255, 255, 255, 255};
  QCOMPARE(WorkingImage(*frame), atOne);

  QSlider* slider = frame->ThresholdSlider();
  // Puts the slider in the state a mouse press would, so the position changes below count as
  // dragging.
  slider->setSliderDown(true);
  for (const int position : {120, -40, 200}) {
    slider->setSliderPosition(position);
    QCOMPARE(frame->ValueBox()->text(), QString::number(position));
    QCOMPARE(WorkingImage(*frame), atOne);
  }
  // Release makes the last position the threshold. The document has the number at once, but the
  // pixels are worked out on another thread, so SettleThreshold must come before the image is
  // compared. At 200 only the pixels 200 and 250 are background.
  slider->setSliderDown(false);
  QCOMPARE(frame->ValueBox()->text(), QStringLiteral("200"));
  QCOMPARE(frame->Document().Threshold(), 200.0f);
  frame->SettleThreshold();
  QCOMPARE(WorkingImage(*frame), (Pixels{0, 0, 0, 0, 255, 255}));
}

void MainFrameTest::keysRethresholdAtOnce_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<Pixels>("image");
  // Grey row 0 50 100 150 200 250: at t >= 0 a pixel is background from t up,
  // at t < 0 below -t.
  QTest::newRow("right") << 100 << int(Qt::Key_Right) << "101" << Pixels{0, 0, 0, 255, 255, 255};
  // The starts are chosen so that one key press changes the picture: from 101 to 100 the pixel 100
  // becomes background, and page up from 95 to 105 takes it away again.
  QTest::newRow("left") << 101 << int(Qt::Key_Left) << "100" << Pixels{0, 0, 255, 255, 255, 255};
  QTest::newRow("page up") << 95 << int(Qt::Key_PageUp) << "105" << Pixels{0, 0, 0, 255, 255, 255};
  // At 0 the whole row is background. At -1 the rule turns round and only values below 1 are,
  // which leaves the first pixel alone.
  QTest::newRow("left into the negatives") << 0 << int(Qt::Key_Left) << "-1"
                                           << Pixels{255, 0, 0, 0, 0, 0};
  QTest::newRow("home: -255") << 1 << int(Qt::Key_Home) << "-255"
                              << Pixels{255, 255, 255, 255, 255, 255};
  // The brightest pixel is 250, so at 255 none reaches the threshold and the whole row is 0.
  QTest::newRow("end: 255") << 1 << int(Qt::Key_End) << "255" << Pixels{0, 0, 0, 0, 0, 0};
}

void MainFrameTest::keysRethresholdAtOnce() {
  QFETCH(int, start);
  QFETCH(int, key);
  QFETCH(QString, shown);
  QFETCH(Pixels, image);
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QTemporaryDir dir;
  QVERIFY(LoadRamp(*frame, dir));
  frame->ThresholdSlider()->setValue(start);
  // Waits for the start value's picture, so that the key press begins from a known image and no
  // earlier work is still pending.
  frame->SettleThreshold();
  // Guards against an empty pass: if the start already gave the expected image, the wait below
  // would succeed without the key doing anything.
  QVERIFY(WorkingImage(*frame) != image);

  QTest::keyClick(frame->ThresholdSlider(), Qt::Key(key));
  QCOMPARE(frame->ValueBox()->text(), shown);
  QCOMPARE(frame->Document().Threshold(), shown.toFloat());
  QTRY_COMPARE(WorkingImage(*frame), image);  // applied from another thread, without a command
}

// Typed in and applied with Enter; out of range it clamps and says so; a
// word leaves the threshold as it was.
void MainFrameTest::valueBoxTakesATypedThreshold() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QLineEdit* box = frame->ValueBox();
  // No picture is loaded here, so the test enables the controls itself; a disabled box would take
  // neither focus nor keys.
  frame->ThresholdSlider()->setEnabled(true);
  box->setEnabled(true);
  QCOMPARE(box->alignment(), Qt::AlignCenter);
  struct Typed {
    QString text;
    int threshold;
    QString status;  // empty: whatever it was
  };
  // The rows share one frame and their order matters: the word in the last row is refused, so it
  // expects the -255 that the row before it left.
  for (const Typed& typed : {Typed{QStringLiteral("42"), 42, {}},
                             Typed{QStringLiteral("900"), 255, QStringLiteral("El umbral va de -255 a 255: se usa 255.")},
                             Typed{QStringLiteral("-300"), -255, QStringLiteral("El umbral va de -255 a 255: se usa -255.")},
                             Typed{QStringLiteral("diez"), -255,
                                   QStringLiteral("El umbral es un número entero de -255 a 255.")}}) {
    box->setFocus();
    // With the old number selected, the typed text replaces it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, typed.text);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(frame->ThresholdSlider()->value(), typed.threshold);
    QCOMPARE(box->text(), QString::number(typed.threshold));
    if (!typed.status.isEmpty()) QCOMPARE(frame->StatusText(), typed.status);
  }
}

void MainFrameTest::slotsBeforeTheFirstState() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QCOMPARE(EnabledSlots(*frame), (SlotsEnabled{true, true, true, false, true}));
  // Slots count from 0, so this is the fourth, the one disabled above. Until a look is applied it
  // carries its resource id, not ID_UNBOUND as disabled slots do later.
  QCOMPARE(frame->SlotCommand(3), int(ID_TOOLBAR_SLOT4_RESOURCE));
}

void MainFrameTest::slotsFollowEachState_data() {
  QTest::addColumn<int>("state");
  QTest::addColumn<bool>("sliderEnabled");
  QTest::addColumn<QString>("status");  // null: the text before stays
  QTest::addColumn<SlotsEnabled>("enabled");
  QTest::newRow("idle") << int(STATE_IDLE) << false << "Seleccione BMP a cargar."
                        << SlotsEnabled{true, false, false, false, false};
  QTest::newRow("loaded") << int(STATE_LOADED) << true << "Archivo BMP cargado."
                          << SlotsEnabled{true, true, false, false, false};
  QTest::newRow("load failed") << int(STATE_LOAD_FAILED) << true
                               << "No es un fichero BMP de 8 bpp, o está comprimido."
                               << SlotsEnabled{true, true, false, false, false};
  QTest::newRow("start") << int(STATE_START) << false << "<< Algoritmo iniciado. >>"
                         << SlotsEnabled{false, true, true, true, false};
  // A default QString is null, which the test tells apart from an empty text by isNull().
  QTest::newRow("running") << int(STATE_RUNNING) << false << QString()
                           << SlotsEnabled{false, true, true, true, false};
  QTest::newRow("finished") << int(STATE_FINISHED) << false << "Algoritmo finalizado."
                            << SlotsEnabled{true, false, false, false, true};
}

void MainFrameTest::slotsFollowEachState() {
  QFETCH(int, state);
  QFETCH(bool, sliderEnabled);
  QFETCH(QString, status);
  QFETCH(SlotsEnabled, enabled);
  const auto frame = ShownFrame();
  QVERIFY(frame);
  const QString before = QStringLiteral("texto anterior");
  frame->ShowStatusText(before);
  // The slider starts in the opposite state, so a look that left it untouched would fail.
  frame->ThresholdSlider()->setEnabled(!sliderEnabled);

  const StateLook* look = LookOf(state);
  QVERIFY(look);
  frame->Port().ApplyLook(*look);

  QCOMPARE(frame->ThresholdSlider()->isEnabled(), sliderEnabled);
  QCOMPARE(frame->StatusText(), status.isNull() ? before : status);
  QCOMPARE(EnabledSlots(*frame), enabled);
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) {
    const auto k = static_cast<std::size_t>(slot);
    // One expected array serves both checks: an enabled slot must carry its own command, a
    // disabled one ID_UNBOUND.
    QCOMPARE(frame->SlotCommand(slot), enabled[k] ? kSlotOwnCommands[k] : int(ID_UNBOUND));
  }
}

void MainFrameTest::pressingASlotIssuesItsBoundCommand() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  frame->ApplyLook(*LookOf(STATE_START));
  QSignalSpy issued(frame.get(), &CMainFrame::CommandIssued);
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) {
    // All five buttons get a real click, but the start look disables the first and last, so three
    // commands come out, in slot order.
    QTest::mouseClick(frame->ToolBar()->widgetForAction(frame->SlotAction(slot)), Qt::LeftButton);
  }
  QList<int> commands;
  for (const QList<QVariant>& signal : issued) commands << signal.at(0).toInt();
  QCOMPARE(commands, (QList<int>{ID_STEP, ID_FAST_FORWARD, ID_STOP}));
}

void MainFrameTest::toolbarHasSixItemsAndNoTooltips() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QToolBar* bar = frame->ToolBar();
  QVERIFY(bar->isMovable());
  QVERIFY(bar->isFloatable());
  QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
  QCOMPARE(frame->toolBarArea(bar), Qt::TopToolBarArea);

  const QList<QAction*> items = bar->actions();
  QCOMPARE(items.size(), 6);
  QVERIFY(items[1]->isSeparator());
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) {
    QAction* action = frame->SlotAction(slot);
    // The separator is item 1, so slot 0 is item 0 and slots 1 to 4 are items 2 to 5.
    QCOMPARE(items[slot == 0 ? 0 : slot + 1], action);
    // QAction falls back on its text when no tooltip is set, so a text here could bring a tooltip
    // back.
    QVERIFY(action->text().isEmpty());
    QVERIFY(action->toolTip().isEmpty());
    QVERIFY(bar->widgetForAction(action)->toolTip().isEmpty());
    QVERIFY(action->icon().availableSizes().contains(QSize(16, 15)));
  }
}

void MainFrameTest::pointingAtTheToolbarShowsAnEmptyPromptThenPreparado() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  frame->ShowStatusText(QStringLiteral("Archivo BMP cargado."));
  QWidget* button = frame->ToolBar()->widgetForAction(frame->SlotAction(0));
  QTest::mouseMove(button);
  QTRY_COMPARE(frame->StatusText(), QString());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(frame->ToolBar(), &leave);
  // sendEvent delivers the leave before it returns, so no wait is needed, unlike for the mouse
  // move above.
  QCOMPARE(frame->StatusText(), QStringLiteral("Preparado"));
}

void MainFrameTest::focusMovesOnToTheView() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  frame->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  frame->ThresholdSlider()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frame->ThresholdSlider()));

  // A second window takes activation away and gives it back. Qt would normally return focus to the
  // slider, which had it last, so finding it on the view shows that the frame passes it on.
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  frame->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame.get()));
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&frame->View()));

  frame->ThresholdSlider()->setFocus();
  // Focus given to the frame itself goes to the view too, and at once.
  frame->setFocus();
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&frame->View()));
}

void MainFrameTest::lockPanesShowOnlyLocksThatAreOn_data() {
  QTest::addColumn<bool>("known");
  QTest::addColumn<bool>("caps");
  QTest::addColumn<bool>("num");
  QTest::addColumn<bool>("scroll");
  QTest::newRow("unknown: all hidden") << false << false << false << false;
  QTest::newRow("caps lock") << true << true << false << false;
  QTest::newRow("num and scroll lock") << true << false << true << true;
  QTest::newRow("all off") << true << false << false << false;
}

void MainFrameTest::lockPanesShowOnlyLocksThatAreOn() {
  QFETCH(bool, known);
  QFETCH(bool, caps);
  QFETCH(bool, num);
  QFETCH(bool, scroll);
  const auto frame = ShownFrame();
  QVERIFY(frame);
  CLockKeyPanes* panes = frame->LockKeyPanes();
  // The locks can be read on X11 only; offscreen the panes start hidden.
  QCOMPARE(CLockKeyPanes::ReadLockState().has_value(), QGuiApplication::platformName() == "xcb");
  // Unknown locks are passed as nullopt, not as three locks that are off; both must hide the
  // panes, so the flags in the table serve as the expected visibility.
  panes->ShowLocks(known ? std::optional(LockState{caps, num, scroll}) : std::nullopt);

  const std::array<std::pair<CLockKeyPanes::Pane, bool>, 3> expected{
      {{CLockKeyPanes::kCaps, caps}, {CLockKeyPanes::kNum, num}, {CLockKeyPanes::kScroll, scroll}}};
  // Indexed by the pane's own value, so the order here must follow the Pane enumerators.
  const std::array<QString, 3> texts{QStringLiteral("MAY"), QStringLiteral("NUM"), QStringLiteral("DESP")};
  for (const auto& [pane, on] : expected) {
    QCOMPARE(panes->PaneLabel(pane)->text(), texts[pane]);
    QCOMPARE(panes->PaneLabel(pane)->isVisible(), on);
  }
}

void MainFrameTest::closingDuringARunStopsAndJoinsTheWorker() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QTemporaryDir dir;
  QVERIFY(LoadRamp(*frame, dir));
  frame->Run().OnStep();  // starts a run that pauses at once
  // Waits until the run has really begun; closing sooner might find no worker to stop.
  QTRY_VERIFY(RunEvents::Iniciado(frame->Run()).IsSet());

  QVERIFY(frame->close());
  // Checked without waiting: the run must be over by the time close() returns.
  QVERIFY(!frame->Run().RunInProgress());
  QVERIFY(!frame->ProgressDialog().isVisible());
  QVERIFY(OpenMessageBoxes().isEmpty());
}

void MainFrameTest::closingClosesTheEndMessage() {
  const auto frame = ShownFrame();
  QVERIFY(frame);
  QTemporaryDir dir;
  QVERIFY(LoadRamp(*frame, dir));
  frame->Run().OnStep();
  QTRY_VERIFY(RunEvents::Iniciado(frame->Run()).IsSet());
  // Releases the paused run so that it goes on to its end, where the message box opens.
  frame->Run().OnFastForward();
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);  // the worker now waits for it

  QVERIFY(frame->close());
  QVERIFY(!frame->Run().RunInProgress());
  // The run must have ended as soon as close() returns, but the box may take a turn of the event
  // loop to go, so this check waits.
  QTRY_VERIFY(OpenMessageBoxes().isEmpty());
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
