// The whole program driven as its user drives it: files opened through the
// open command, methods and zoom chosen from the menus, runs stepped with the
// keys and the toolbar, and what the window shows after every step.
//
// The test never waits on the worker: the worker's window requests are served
// by this thread, so every wait is a poll that keeps the event loop running.
#include <QAction>
#include <QChart>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid_picture.h"
#include "run_driver.h"
#include "shell_fixtures.h"
#include "algorithms/medial_axis.h"
#include "algorithms/pixel_grid.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/history_dock.h"
#include "shell/main_frame.h"
#include "shell/progress_dialog.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Pic = std::vector<std::string>;

// The toolbar's slot buttons, as EnabledSlots lists them.
constexpr int kOpenButton = 0;
constexpr int kStepButton = 1;
constexpr int kFastForwardButton = 2;
constexpr int kStopButton = 3;
constexpr int kRestartButton = 4;

constexpr SlotsEnabled kIdleSlots{true, false, false, false, false};
constexpr SlotsEnabled kLoadedSlots{true, true, false, false, false};
constexpr SlotsEnabled kRunSlots{false, true, true, true, false};
constexpr SlotsEnabled kFinishedSlots{true, false, false, false, true};


const Pic kSquare3{
    ".....",
    ".###.",
    ".###.",
    ".###.",
    ".....",
};

// Stentiford on the 3 x 3 square, pass by pass: each side's pixels turn red
// and stay red until the fourth pass of the iteration is over.
const std::vector<Pic> kStentifordPasses{
    {".....", ".mmm.", ".###.", ".###.", "....."},
    {".....", ".mmm.", ".m##.", ".m##.", "....."},
    {".....", ".mmm.", ".m##.", ".mmm.", "....."},
    {".....", ".mmm.", ".m#m.", ".mmm.", "....."},
};
const Pic kCentreOf5{".....", ".....", "..#..", ".....", "....."};

// The four templates as the progress dialog shows them: 0 black, 255 white,
// 10 "X". Top side, left side, bottom side, right side.
const std::vector<Template> kTemplates{
    {10, 255, 10, 10, 0, 10, 10, 0, 10},
    {10, 10, 10, 255, 0, 0, 10, 10, 10},
    {10, 0, 10, 10, 0, 10, 10, 255, 10},
    {10, 10, 10, 0, 0, 255, 10, 10, 10},
};

const Pic kSquare5{
    ".......",
    ".#####.",
    ".#####.",
    ".#####.",
    ".#####.",
    ".#####.",
    ".......",
};
const Pic kBorderOfSquare5{
    ".......",
    ".#####.",
    ".#...#.",
    ".#...#.",
    ".#...#.",
    ".#####.",
    ".......",
};
// Distance of each object pixel of kSquare5 to the nearest border pixel; the
// same under the city-block and the chessboard metric.
const Pic kDistancesInSquare5{
    ".......",
    ".00000.",
    ".01110.",
    ".01210.",
    ".01110.",
    ".00000.",
    ".......",
};
constexpr int kObjectPixelsInSquare5 = 25;

// 8-bit BMP of `picture` whose colour table is the grey ramp: '#' has
// luminance 0 (object at threshold 1), '.' luminance 255.
Path WritePicture(const QTemporaryDir& dir, const QString& name, const Pic& picture) {
  const GridPtr grid = Grid(picture);
  Pixels pixels(static_cast<std::size_t>(grid->rows) * static_cast<std::size_t>(grid->cols));
  GridToBuffer(grid.get(), pixels.data());
  return WriteGreyBmp(dir, name, grid->cols, grid->rows, pixels);
}

// The working image as a picture; values other than 0, 50 and 255 show as '?'.
Pic Shown(ImageDocument& document) {
  const std::optional<Pixels> pixels = document.WorkingImage();
  if (!pixels) return {};
  const GridPtr grid = CreateGrid(document.Height(), document.Width());
  GridFromBuffer(grid.get(), pixels->data());
  return Picture(*grid);
}

// The grey map the distance stage publishes once it has measured the first
// `measured` object pixels in scan order, as raw working-image bytes.
Pixels DistanceMapAfter(int measured) {
  const auto rows = static_cast<std::int32_t>(kDistancesInSquare5.size());
  const auto cols = static_cast<std::int32_t>(kDistancesInSquare5[0].size());
  const GridPtr map = CreateBlankGrid(rows, cols);
  for (std::int32_t r = 0; r < rows && measured > 0; ++r) {
    for (std::int32_t c = 0; c < cols && measured > 0; ++c) {
      const char distance = kDistancesInSquare5[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (distance == '.') continue;
      (*map)[r][c] = static_cast<std::uint8_t>(distance - '0');
      --measured;
    }
  }
  StretchGrey(*map);
  Pixels pixels(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  GridToBuffer(map.get(), pixels.data());
  return pixels;
}

QRgb Colour(const Palette& palette, int index) {
  const auto at = [&](int byte) { return palette[static_cast<std::size_t>(4 * index + byte)]; };
  return qRgb(at(2), at(1), at(0));
}

bool IsGreyRamp(const std::optional<Palette>& palette) {
  if (!palette) return false;
  for (int index = 0; index < 256; ++index) {
    if (Colour(*palette, index) != qRgb(index, index, index)) return false;
  }
  return true;
}

// Black object, red marks, everything else white.
bool IsBlackAndWhite(const std::optional<Palette>& palette) {
  if (!palette) return false;
  for (int index = 0; index < 256; ++index) {
    const QRgb expected = index == 0 ? qRgb(0, 0, 0) : index == 50 ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
    if (Colour(*palette, index) != expected) return false;
  }
  return true;
}

// The template that the progress dialog's cells hold, and whether they show.
Template CellValues(CProgressDialog& dialog) {
  Template values{};
  for (int k = 0; k < 9; ++k) values[static_cast<std::size_t>(k)] = dialog.Cell(k)->Color();
  return values;
}

bool CellsShown(CProgressDialog& dialog) {
  for (int k = 0; k < 9; ++k) {
    if (dialog.Cell(k)->isHidden()) return false;
  }
  return true;
}

// The program as started from its entry point, with the open dialog replaced
// by an answer the test sets, driven by keys and toolbar clicks.
class Program : public ScriptedProgram {
 public:
  bool Start() { return ScriptedProgram::Start() && Activate(); }

  Path Write(const QString& name, const Pic& picture) { return WritePicture(Dir(), name, picture); }
  Path WriteNotBmp(const QString& name) { return test::WriteNotBmp(Dir(), name); }

  // Keys reach the shortcuts of the active window only; an end box or the
  // progress dialog may have taken the activation.
  bool Activate() {
    if (Frame().isActiveWindow()) return true;
    Frame().activateWindow();
    return QTest::qWaitForWindowActive(&Frame());
  }
  bool Press(const QKeySequence& keys) {
    if (!Activate()) return false;
    QTest::keySequence(&Frame(), keys);
    App().WaitForLoad();
    return true;
  }
  bool Press(Qt::Key key) { return Press(QKeySequence(key)); }
  void Click(int button) {
    QTest::mouseClick(Frame().ToolBar()->widgetForAction(Frame().SlotAction(button)), Qt::LeftButton);
    App().WaitForLoad();
  }

  // The worker has published `publishes` grids in all and waits at its next
  // pause: the publish cleared "Avanzar" and nothing lets it pass the pause.
  bool PausedAfter(std::int64_t publishes) {
    const RunControl& run = Run();
    return run.PublishCount() == publishes && !RunEvents::Avanzar(run).IsSet() && !RunEvents::AvanzarFinal(run).IsSet();
  }

  // Opens `picture` and starts a run that stops at its first pause.
  bool StartRunOn(const Pic& picture) {
    WillChoose(Write(QStringLiteral("run.bmp"), picture));
    if (!Press(QKeySequence(Qt::CTRL | Qt::Key_A)) || !Press(Qt::Key_F3)) return false;
    return QTest::qWaitFor([this] { return RunEvents::Iniciado(Run()).IsSet(); });
  }
};

QMessageBox* TheEndBox() {
  const QList<QMessageBox*> boxes = OpenMessageBoxes();
  return boxes.size() == 1 ? boxes.constFirst() : nullptr;
}

// Presses OK in every open end box; true once all have gone.
bool CloseEndBoxes() {
  for (QMessageBox* box : OpenMessageBoxes()) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  return QTest::qWaitFor([] { return OpenMessageBoxes().isEmpty(); });
}

// The run has ended: its end box is open, the controls show the finished
// state and the image is `publishes` grids on, showing `image` in black and
// white, its status `endText`. The caller returns when QTest::currentTestFailed().
void ExpectRunEnded(Program& program, std::int64_t publishes, const Pic& image,
                    const QString& endText = kFinishedText) {
  QTRY_VERIFY(TheEndBox());
  QCOMPARE(program.Run().PublishCount(), publishes);
  QCOMPARE(Shown(program.Document()), image);
  QVERIFY(IsBlackAndWhite(program.Document().DisplayPalette()));
  QCOMPARE(program.Frame().StatusText(), endText);
  QCOMPARE(EnabledSlots(program.Frame()), kFinishedSlots);
  QVERIFY(!program.Frame().ThresholdSlider()->isEnabled());
  QVERIFY(!program.Frame().ProgressDialog().isVisible());
  QVERIFY(!RunEvents::Iniciado(program.Run()).IsSet());
}

// An item of the "Eje Central" submenu of "&Método".
QAction* AxisItem(CSkeletonApp& app, const QString& text) {
  for (QAction* popup : app.MainFrame()->menuBar()->actions()) {
    if (popup->text() != QStringLiteral("&Método")) continue;
    for (QAction* item : popup->menu()->actions()) {
      if (!item->menu() || item->text() != QStringLiteral("Eje Central")) continue;
      for (QAction* axis : item->menu()->actions()) {
        if (axis->text() == text) return axis;
      }
    }
  }
  return nullptr;
}

// The colour the view shows for image pixel (row, col) at 400%, unscrolled.
QRgb ShownAt400(CImageView& view, int row, int col) {
  const QImage shot = view.viewport()->grab().toImage();
  return shot.pixel(col * 4 + 2, row * 4 + 2);
}

enum Stage { kIdle, kLoaded, kFirstLoadFailed, kRunning, kFinished };

bool Reach(Program& program, Stage stage) {
  switch (stage) {
    case kIdle:
      return true;
    case kLoaded:
      program.WillChoose(program.Write(QStringLiteral("square.bmp"), kSquare3));
      return program.Press(QKeySequence(Qt::CTRL | Qt::Key_A));
    case kFirstLoadFailed:
      program.WillChoose(program.WriteNotBmp(QStringLiteral("text.bmp")));
      return program.Press(QKeySequence(Qt::CTRL | Qt::Key_A));
    case kRunning:
      return program.StartRunOn(kSquare3);
    case kFinished:
      if (!program.StartRunOn(kSquare3) || !program.Press(Qt::Key_F4)) return false;
      if (!QTest::qWaitFor([] { return TheEndBox() != nullptr; })) return false;
      return CloseEndBoxes();
  }
  return false;
}

}  // namespace

Q_DECLARE_METATYPE(Pic)

class WholeProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void stentifordStepByStepThenFastForward();
  void stopMidRunKeepsTheLastMarksAndAFailedLoadShowsTheImageAgain();
  void medialAxisShowsBorderThenGrowingDistancesThenSkeleton_data();
  void medialAxisShowsBorderThenGrowingDistancesThenSkeleton();
  void medialAxisStoppedMidStageRunsStraightToItsEnd();
  void zhangSuenFromTheToolbarToItsEnd();
  void refusedCommandsChangeNothing_data();
  void refusedCommandsChangeNothing();
  void closingTheWindowDuringARunDoesNotHang_data();
  void closingTheWindowDuringARunDoesNotHang();
  void stepBackAndTheTimelineShowEarlierFramesWithoutMovingTheRun();
};

void WholeProgramTest::stentifordStepByStepThenFastForward() {
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CProgressDialog& dialog = frame.ProgressDialog();

  QVERIFY(program.StartRunOn(kSquare3));
  QCOMPARE(frame.StatusText(), kStartedText);
  QCOMPARE(EnabledSlots(frame), kRunSlots);
  QVERIFY(!frame.ThresholdSlider()->isEnabled());
  QVERIFY(dialog.isVisible());
  QVERIFY(!CellsShown(dialog));
  QCOMPARE(Shown(program.Document()), kSquare3);  // the first Step computes nothing
  QCOMPARE(program.Run().PublishCount(), std::int64_t{0});

  for (int pass = 1; pass <= 4; ++pass) {
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(pass));
    QVERIFY(CellsShown(dialog));
    QCOMPARE(CellValues(dialog), kTemplates[pass - 1]);
    QCOMPARE(Shown(program.Document()), kStentifordPasses[pass - 1]);
    QVERIFY(IsBlackAndWhite(program.Document().DisplayPalette()));
    QCOMPARE(frame.StatusText(), kStartedText);
    if (pass == 1) {
      // Another method chosen mid-run waits for the next run.
      QVERIFY(program.Press(Qt::Key_F7));
      QVERIFY(program.App().MenuAction(ID_METHOD_ZHANG_SUEN)->isChecked());
      QVERIFY(!program.App().MenuAction(ID_METHOD_STENTIFORD)->isChecked());
    }
  }

  // Zooming works while the run waits, and the run goes on afterwards.
  CSkeletonApp& app = program.App();
  app.MenuAction(ID_ZOOM_400)->trigger();
  QCOMPARE(frame.View().Zoom(), 4.0f);
  QVERIFY(app.MenuAction(ID_ZOOM_400)->isChecked());
  QVERIFY(!app.MenuAction(ID_ZOOM_100)->isChecked());
  QCOMPARE(ShownAt400(frame.View(), 1, 2), qRgb(255, 0, 0));
  QCOMPARE(ShownAt400(frame.View(), 2, 2), qRgb(0, 0, 0));
  QCOMPARE(ShownAt400(frame.View(), 0, 0), qRgb(255, 255, 255));
  app.MenuAction(ID_ZOOM_100)->trigger();
  QVERIFY(app.MenuAction(ID_ZOOM_100)->isChecked());
  QVERIFY(!app.MenuAction(ID_ZOOM_400)->isChecked());

  QVERIFY(program.Press(Qt::Key_F4));
  QCOMPARE(frame.StatusText(), kStartedText);  // fast forward leaves the start's text
  QCOMPARE(EnabledSlots(frame), kRunSlots);
  // The second iteration marks nothing: four more publishes, then the end.
  ExpectRunEnded(program, 8, kCentreOf5);
  if (QTest::currentTestFailed()) return;
  QMessageBox* box = TheEndBox();
  QCOMPARE(box->windowTitle(), QStringLiteral("Ostrelo"));
  QCOMPARE(box->text(), QStringLiteral("Fin del algoritmo"));
  QCOMPARE(box->windowModality(), Qt::NonModal);

  // The main window stays usable with the box open. Step starts a run of the
  // method chosen meanwhile on the skeleton as it stands: Zhang-Suen's first
  // pass deletes nothing there, which ends it, its box replacing the first.
  const QPointer<QMessageBox> firstBox = box;
  QVERIFY(program.Press(Qt::Key_F3));
  QTRY_VERIFY(RunEvents::Iniciado(program.Run()).IsSet());
  QVERIFY(program.Press(Qt::Key_F4));
  QTRY_VERIFY(!firstBox);
  QTRY_VERIFY(TheEndBox());
  QCOMPARE(program.Run().PublishCount(), std::int64_t{1});  // the second run's alone
  QCOMPARE(Shown(program.Document()), kCentreOf5);

  // Restart thresholds the loaded file again.
  QVERIFY(program.Press(Qt::Key_F12));
  QCOMPARE(frame.StatusText(), kLoadedText);
  QCOMPARE(Shown(program.Document()), kSquare3);
  QCOMPARE(EnabledSlots(frame), kLoadedSlots);
  QVERIFY(frame.ThresholdSlider()->isEnabled());
  QVERIFY(CloseEndBoxes());
}

void WholeProgramTest::stopMidRunKeepsTheLastMarksAndAFailedLoadShowsTheImageAgain() {
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.StartRunOn(kSquare3));
  for (int pass = 1; pass <= 2; ++pass) {
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(pass));
  }

  QVERIFY(program.Press(Qt::Key_F10));
  QCOMPARE(frame.StatusText(), kStoppedText);  // at once, before the worker ends
  QCOMPARE(EnabledSlots(frame), kFinishedSlots);

  // The run ends on the pass it showed last, its marks still red.
  ExpectRunEnded(program, 2, kStentifordPasses[1], kStoppedText);
  if (QTest::currentTestFailed()) return;
  QVERIFY(CloseEndBoxes());

  program.WillChoose(program.WriteNotBmp(QStringLiteral("notes.bmp")));
  QVERIFY(program.Press(QKeySequence(Qt::CTRL | Qt::Key_A)));
  QCOMPARE(program.DialogsShown(), 2);
  QCOMPARE(frame.StatusText(), kLoadFailedText);
  QCOMPARE(Shown(program.Document()), kSquare3);  // the earlier image, thresholded again
  QCOMPARE(EnabledSlots(frame), kLoadedSlots);
  QVERIFY(frame.ThresholdSlider()->isEnabled());
}

void WholeProgramTest::medialAxisShowsBorderThenGrowingDistancesThenSkeleton_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<Pic>("skeleton");
  // City-block: the four inner corners have two nearest border pixels.
  QTest::newRow("4-vecindad") << QStringLiteral("4-vecindad")
                              << Pic{".......", ".......", "..#.#..", "...#...", "..#.#..", ".......", "......."};
  QTest::newRow("8-vecindad") << QStringLiteral("8-vecindad")
                              << Pic{".......", ".......", ".......", "...#...", ".......", ".......", "......."};
}

void WholeProgramTest::medialAxisShowsBorderThenGrowingDistancesThenSkeleton() {
  QFETCH(QString, item);
  QFETCH(Pic, skeleton);
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QAction* axis = AxisItem(program.App(), item);
  QVERIFY(axis);
  axis->trigger();
  QVERIFY(axis->isChecked());
  QVERIFY(!program.App().MenuAction(ID_METHOD_STENTIFORD)->isChecked());

  program.WillChoose(program.Write(QStringLiteral("square.bmp"), kSquare5));
  program.Click(kOpenButton);
  QCOMPARE(frame.StatusText(), kLoadedText);
  QVERIFY(program.Press(Qt::Key_F3));
  QTRY_VERIFY(RunEvents::Iniciado(program.Run()).IsSet());
  QVERIFY(!frame.ProgressDialog().isVisible());

  // Fast forward runs the border stage and halts at the stage boundary.
  QVERIFY(program.Press(Qt::Key_F4));
  QTRY_VERIFY(program.PausedAfter(1));
  QCOMPARE(Shown(program.Document()), kBorderOfSquare5);
  QVERIFY(IsBlackAndWhite(program.Document().DisplayPalette()));
  QCOMPARE(EnabledSlots(frame), kRunSlots);
  QCOMPARE(frame.StatusText(), kStartedText);

  // Each Step measures one more object pixel of the grey map.
  constexpr int kStepped = 12;
  for (int measured = 1; measured <= kStepped; ++measured) {
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(1 + measured));
    QCOMPARE(program.Document().WorkingImage(), DistanceMapAfter(measured));
    QVERIFY(IsGreyRamp(program.Document().DisplayPalette()));
  }

  // Fast forward measures the rest and halts before the skeleton stage.
  QVERIFY(program.Press(Qt::Key_F4));
  QTRY_VERIFY(program.PausedAfter(1 + kObjectPixelsInSquare5));
  // The largest distance is 2, so distance 1 shows as 127 and 2 as 254.
  const Pixels fullMap = DistanceMapAfter(kObjectPixelsInSquare5);
  QCOMPARE(program.Document().WorkingImage(), fullMap);
  QCOMPARE(fullMap[3 * 7 + 3], std::uint8_t{254});
  QCOMPARE(fullMap[2 * 7 + 2], std::uint8_t{127});
  QVERIFY(IsGreyRamp(program.Document().DisplayPalette()));
  QCOMPARE(EnabledSlots(frame), kRunSlots);
  QVERIFY(!TheEndBox());

  // One Step runs the skeleton stage, which does not pause, to the end.
  QVERIFY(program.Press(Qt::Key_F3));
  ExpectRunEnded(program, 2 + kObjectPixelsInSquare5, skeleton);
  if (QTest::currentTestFailed()) return;
  QVERIFY(CloseEndBoxes());
}

void WholeProgramTest::medialAxisStoppedMidStageRunsStraightToItsEnd() {
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QAction* chessboard = AxisItem(program.App(), QStringLiteral("8-vecindad"));
  QVERIFY(chessboard);
  chessboard->trigger();
  QVERIFY(program.StartRunOn(kSquare5));
  for (int publishes = 1; publishes <= 2; ++publishes) {  // the border, then one distance
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(publishes));
  }

  program.Click(kStopButton);
  QCOMPARE(frame.StatusText(), kStoppedText);
  QCOMPARE(EnabledSlots(frame), kFinishedSlots);
  // Released, the worker measures the pixel it waited for and ends the
  // stage at its next test; it passes the stage boundary without pausing,
  // and its skeleton stage ends at its first test: the image keeps the last
  // distance map, shown in black and white. The controls never go back to
  // the running look on the way.
  bool runLookSeen = false;
  const bool ended = QTest::qWaitFor([&] {
    runLookSeen = runLookSeen || EnabledSlots(frame) == kRunSlots;
    return TheEndBox() != nullptr;
  });
  QVERIFY(ended);
  QVERIFY(!runLookSeen);
  ExpectRunEnded(program, 4, {".......", ".##....", ".......", ".......", ".......", ".......", "......."}, kStoppedText);
  if (QTest::currentTestFailed()) return;
  QVERIFY(CloseEndBoxes());
  // Open works again at once.
  program.WillChoose(program.Write(QStringLiteral("square.bmp"), kSquare3));
  QVERIFY(program.Press(QKeySequence(Qt::CTRL | Qt::Key_A)));
  QCOMPARE(program.DialogsShown(), 2);
  QCOMPARE(frame.StatusText(), kLoadedText);
}

void WholeProgramTest::zhangSuenFromTheToolbarToItsEnd() {
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.Press(Qt::Key_F7));
  QVERIFY(program.App().MenuAction(ID_METHOD_ZHANG_SUEN)->isChecked());

  program.WillChoose(program.Write(QStringLiteral("square.bmp"), kSquare3));
  program.App().MenuAction(ID_OPEN_BMP)->trigger();
  program.App().WaitForLoad();
  QCOMPARE(frame.StatusText(), kLoadedText);
  program.Click(kStepButton);
  QTRY_VERIFY(RunEvents::Iniciado(program.Run()).IsSet());
  QCOMPARE(EnabledSlots(frame), kRunSlots);
  QVERIFY(!frame.ProgressDialog().isVisible());

  // The first pass marks every pixel it deletes before it sweeps them.
  program.Click(kStepButton);
  QTRY_VERIFY(program.PausedAfter(1));
  QCOMPARE(Shown(program.Document()), (Pic{".....", ".mmm.", ".m##.", ".m#m.", "....."}));

  program.Click(kFastForwardButton);
  // Pass 2 deletes two more pixels; the next pass 1 deletes none and ends the run.
  ExpectRunEnded(program, 3, kCentreOf5);
  if (QTest::currentTestFailed()) return;
  QVERIFY(CloseEndBoxes());

  program.Click(kRestartButton);
  QCOMPARE(frame.StatusText(), kLoadedText);
  QCOMPARE(Shown(program.Document()), kSquare3);
}

void WholeProgramTest::refusedCommandsChangeNothing_data() {
  QTest::addColumn<int>("stage");
  QTest::addColumn<QKeySequence>("keys");
  QTest::addColumn<QString>("status");
  QTest::addColumn<SlotsEnabled>("enabled");

  const QKeySequence open(Qt::CTRL | Qt::Key_A);
  const QKeySequence step(Qt::Key_F3);
  const QKeySequence fastForward(Qt::Key_F4);
  const QKeySequence stop(Qt::Key_F10);
  const QKeySequence restart(Qt::Key_F12);

  QTest::newRow("idle: step") << int(kIdle) << step << kIdleText << kIdleSlots;
  QTest::newRow("idle: fast forward") << int(kIdle) << fastForward << kIdleText << kIdleSlots;
  QTest::newRow("idle: stop") << int(kIdle) << stop << kIdleText << kIdleSlots;
  QTest::newRow("idle: restart") << int(kIdle) << restart << kIdleText << kIdleSlots;
  // Fast forward never starts a run.
  QTest::newRow("loaded: fast forward") << int(kLoaded) << fastForward << kLoadedText << kLoadedSlots;
  QTest::newRow("loaded: stop") << int(kLoaded) << stop << kLoadedText << kLoadedSlots;
  // Step is offered but nothing is loaded to run on.
  QTest::newRow("first load failed: step") << int(kFirstLoadFailed) << step << kLoadFailedText << kLoadedSlots;
  QTest::newRow("first load failed: fast forward")
      << int(kFirstLoadFailed) << fastForward << kLoadFailedText << kLoadedSlots;
  QTest::newRow("first load failed: stop") << int(kFirstLoadFailed) << stop << kLoadFailedText << kLoadedSlots;
  QTest::newRow("first load failed: restart")
      << int(kFirstLoadFailed) << restart << kLoadFailedText << kLoadedSlots;
  QTest::newRow("running: open") << int(kRunning) << open << kStartedText << kRunSlots;
  QTest::newRow("running: restart") << int(kRunning) << restart << kStartedText << kRunSlots;
  QTest::newRow("finished: fast forward") << int(kFinished) << fastForward << kFinishedText << kFinishedSlots;
  QTest::newRow("finished: stop") << int(kFinished) << stop << kFinishedText << kFinishedSlots;
}

void WholeProgramTest::refusedCommandsChangeNothing() {
  QFETCH(int, stage);
  QFETCH(QKeySequence, keys);
  QFETCH(QString, status);
  QFETCH(SlotsEnabled, enabled);
  Program program;
  QVERIFY(program.Start());
  QVERIFY(Reach(program, static_cast<Stage>(stage)));
  RunControl& run = program.Run();
  const std::optional<Pixels> image = program.Document().WorkingImage();
  const std::int64_t publishes = run.PublishCount();
  const bool started = RunEvents::Iniciado(run).IsSet();
  const int dialogs = program.DialogsShown();

  QVERIFY(program.Press(keys));
  QCoreApplication::processEvents();
  QCOMPARE(program.Frame().StatusText(), status);
  QCOMPARE(EnabledSlots(program.Frame()), enabled);
  QCOMPARE(program.Document().WorkingImage(), image);
  QCOMPARE(run.PublishCount(), publishes);
  QCOMPARE(RunEvents::Iniciado(run).IsSet(), started);
  QCOMPARE(program.DialogsShown(), dialogs);
  QVERIFY(OpenMessageBoxes().isEmpty());
}

void WholeProgramTest::closingTheWindowDuringARunDoesNotHang_data() {
  QTest::addColumn<bool>("runToTheEnd");
  QTest::addColumn<bool>("byExitItem");
  QTest::newRow("paused mid-run, \"Salir\"") << false << true;
  QTest::newRow("end box open, window closed") << true << false;
}

void WholeProgramTest::closingTheWindowDuringARunDoesNotHang() {
  QFETCH(bool, runToTheEnd);
  QFETCH(bool, byExitItem);
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.StartRunOn(kSquare3));
  if (runToTheEnd) {
    QVERIFY(program.Press(Qt::Key_F4));
    QTRY_VERIFY(TheEndBox());  // the worker now waits for the box
  } else {
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(1));
  }

  if (byExitItem) {
    program.App().MenuAction(ID_APP_EXIT)->trigger();
  } else {
    QVERIFY(frame.close());
  }
  QVERIFY(!frame.isVisible());
  QVERIFY(!program.Run().RunInProgress());
  QVERIFY(!frame.ProgressDialog().isVisible());
  QTRY_VERIFY(OpenMessageBoxes().isEmpty());
}

// A Ver item by its text.
QAction* ViewItem(CSkeletonApp& app, const QString& text) {
  for (QAction* popup : app.MainFrame()->menuBar()->actions()) {
    if (popup->text() != QStringLiteral("&Ver")) continue;
    for (QAction* item : popup->menu()->actions()) {
      if (item->text() == text) return item;
    }
  }
  return nullptr;
}

void WholeProgramTest::stepBackAndTheTimelineShowEarlierFramesWithoutMovingTheRun() {
  Program program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CSkeletonApp& app = program.App();
  // The docks start hidden; with them hidden the window is as it was.
  QVERIFY(!app.HistoryDock()->isVisible());
  QVERIFY(!app.ChartDock()->isVisible());

  QVERIFY(program.StartRunOn(kSquare3));
  for (int pass = 1; pass <= 3; ++pass) {
    QVERIFY(program.Press(Qt::Key_F3));
    QTRY_VERIFY(program.PausedAfter(pass));
  }
  QVERIFY(program.Press(QKeySequence(Qt::SHIFT | Qt::Key_F3)));
  QCOMPARE(Shown(program.Document()), kStentifordPasses[1]);
  QVERIFY(frame.StatusText().contains(QStringLiteral("Paso 2 de 3")));
  QVERIFY(program.Press(QKeySequence(Qt::SHIFT | Qt::Key_F3)));
  QCOMPARE(Shown(program.Document()), kStentifordPasses[0]);
  QCOMPARE(program.Run().PublishCount(), std::int64_t{3});

  // The timeline: one position per frame, dragging shows that frame at once.
  QAction* history = ViewItem(app, QStringLiteral("&Historia"));
  QVERIFY(history);
  history->trigger();
  QTRY_VERIFY(app.HistoryDock()->isVisible());
  QSlider* slider = app.HistoryDock()->Slider();
  QCOMPARE(slider->maximum(), 3);
  QCOMPARE(slider->value(), 1);
  slider->setValue(3);
  QCOMPARE(Shown(program.Document()), kStentifordPasses[2]);
  QCOMPARE(frame.StatusText(), kStartedText);  // the newest again: the status line as it was
  QVERIFY(app.HistoryDock()->Caption()->text().contains(QStringLiteral("(el más reciente)")));
  slider->setValue(2);
  QCOMPARE(Shown(program.Document()), kStentifordPasses[1]);

  // Step from an earlier frame shows the next kept one; at the newest it releases the worker.
  QVERIFY(program.Press(Qt::Key_F3));
  QCOMPARE(Shown(program.Document()), kStentifordPasses[2]);
  QCOMPARE(program.Run().PublishCount(), std::int64_t{3});
  QCOMPARE(slider->value(), 3);
  QVERIFY(program.Press(Qt::Key_F3));
  QTRY_VERIFY(program.PausedAfter(4));
  QCOMPARE(Shown(program.Document()), kStentifordPasses[3]);

  // The chart draws the run; after the end every frame can still be shown.
  QAction* chart = ViewItem(app, QStringLiteral("&Gráfica"));
  QVERIFY(chart);
  chart->trigger();
  QTRY_VERIFY(app.ChartDock()->isVisible());
  QVERIFY(!app.ChartDock()->Chart()->series().isEmpty());
  QVERIFY(program.Press(QKeySequence(Qt::SHIFT | Qt::Key_F3)));
  QVERIFY(program.Press(Qt::Key_F4));  // from the newest
  ExpectRunEnded(program, 8, kCentreOf5);
  if (QTest::currentTestFailed()) return;
  QVERIFY(program.Press(QKeySequence(Qt::SHIFT | Qt::Key_F3)));
  QCOMPARE(Shown(program.Document()), kCentreOf5);  // the second iteration marks nothing
  QCOMPARE(slider->maximum(), 8);
  QCOMPARE(slider->value(), 7);
  slider->setValue(4);
  QCOMPARE(Shown(program.Document()), kStentifordPasses[3]);
  slider->setValue(1);
  QCOMPARE(Shown(program.Document()), kStentifordPasses[0]);
  QVERIFY(frame.StatusText().contains(QStringLiteral("Paso 1 de 8")));
  QVERIFY(CloseEndBoxes());
}

QTEST_MAIN(WholeProgramTest)
#include "whole_program_test.moc"
