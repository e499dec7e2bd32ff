// The skeleton's pruning and analysis in the real main window, offscreen:
// "Podar ramas..." going on with a finished run one spur per step (Step,
// Step back, Stop, Fast forward, the status line), and the analysis dock
// (rows and pixels choosing each other, sorting, colours, export through the
// batch tool's writer). The pruning planned on the run's last frame is the
// oracle.
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <memory>

#include "algorithms/spur_pruning.h"
#include "export/skeleton_tables.h"
#include "run/run_control.h"
#include "run/run_history.h"
#include "run_driver.h"
#include "shell/analysis_dock.h"
#include "shell/history_dock.h"
#include "shell/image_view.h"
#include "shell/pixel_why_dock.h"
#include "shell/pruning_command.h"

namespace ostrelo::test {
namespace {

// FinishedRun gives the program this zoom and Centre computes click positions with it, so the two
// must agree or the clicks land on other pixels.
constexpr float kZoom = 4.0f;

// A thick cross with arms of unequal length: its skeleton has spurs of
// several lengths meeting at one junction.
Pixels Cross(std::int32_t& width, std::int32_t& height) {
  width = 30;
  height = 24;
  Pixels pixels(static_cast<std::size_t>(width * height), 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The bars are 3 pixels thick and cross at columns 9 to 11, rows 11 to 13. That leaves arms
      // of 7 pixels to the left, 16 to the right and 8 above and below. The tests depend on this
      // shape: they need at least two spurs shorter than 12, at least three branches, and
      // background at pixel (0, 0).
      const bool upright = x >= 9 && x <= 11 && y >= 3 && y <= 21;
      const bool across = y >= 11 && y <= 13 && x >= 2 && x <= 27;
      if (upright || across) pixels[static_cast<std::size_t>(y * width + x)] = 0;
    }
  }
  return pixels;
}

PixelSet ObjectOf(const std::vector<std::uint8_t>& pixels, std::int32_t rows, std::int32_t cols) {
  // The lambda hands out the start of each row in the row-major buffer, so `pixels` must hold at
  // least rows * cols values.
  return PixelSet::ObjectPixels(rows, cols, [&](std::int32_t r) {
    return pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
  });
}

std::vector<std::pair<int, int>> Cells(const PixelSet& set) {
  std::vector<std::pair<int, int>> cells;
  // The pairs let QCOMPARE compare two sets as vectors. That comparison also looks at order, so
  // both sets must list their points in the same order.
  for (const GridCell& cell : set.Points()) cells.emplace_back(cell.row, cell.col);
  return cells;
}

// The working image `image` with `removals[0, gone)` background and removal `marked` marked.
Pixels Expected(Pixels image, std::int32_t cols, const std::vector<SpurRemoval>& removals, std::size_t gone,
                std::optional<std::size_t> marked) {
  // `image` is a copy, so the caller's skeleton stays as it was and can serve for the next step.
  // With gone = 1 and marked = 1, removal 0 becomes background and removal 1 is marked. With 0 and
  // 0 nothing has gone and the first spur is marked. A pixel at row 12, column 10 of a 30-wide
  // picture is element 370.
  for (std::size_t k = 0; k < gone; ++k) {
    for (const GridCell& cell : removals[k].pixels) image[static_cast<std::size_t>(cell.row * cols + cell.col)] = PIXEL_BACKGROUND;
  }
  if (marked) {
    // Marking comes after the clearing, so a pixel found in both kinds of removal would end up
    // marked.
    for (const GridCell& cell : removals[*marked].pixels) image[static_cast<std::size_t>(cell.row * cols + cell.col)] = PIXEL_MARKED;
  }
  return image;
}

QPoint Centre(int x, int y) {
  // Adding a half aims at the middle of the enlarged pixel: at zoom 4, pixel (10, 12) fills 40 to
  // 43 by 48 to 51 and is clicked at (42, 50). No scroll offset is added, so the picture's corner
  // has to lie at the viewport's corner.
  return QPoint(static_cast<int>((static_cast<float>(x) + 0.5f) * kZoom), static_cast<int>((static_cast<float>(y) + 0.5f) * kZoom));
}

}  // namespace

// Qt Test runs the private slots as test cases. The helpers sit in the plain private section so
// that they are not run as cases too. Most cases start from FinishedRun, take a plan or analysis
// computed directly from the working image, and compare the program with it after each command.
class SkeletonAnalysisTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each case. Replacing the pointer deletes the previous folder, so no
  // case finds the files of another.
  void init() { m_dir = std::make_unique<QTemporaryDir>(); }

  void pruningStepsBackAndStops();
  void pruningFastForwardsToThePlannedResult();
  void pruningIsOfferedOnlyAfterARunThatFinished();
  void closingWhileAPruningWaitsEndsIt();
  void dockStartsHiddenAndIsRemembered();
  void rowsAndPixelsChooseEachOther();
  void viewIsColouredOnlyWhileTheDockIsOpen();
  void exportWritesWhatTheBatchToolWrites();

 private:
  // The program with the cross loaded and a Zhang-Suen run finished on it.
  std::unique_ptr<CSkeletonApp> FinishedRun() {
    // StartProgram clears the settings, so remembered lengths and docks from earlier cases have no
    // effect. The load must be over before the run starts. A null result means that the start or
    // the run failed, and callers check it before anything else.
    auto app = StartProgram();
    if (!app) return nullptr;
    std::int32_t width = 0, height = 0;
    const Pixels cross = Cross(width, height);
    app->OnSelectMethod(METHOD_ZHANG_SUEN);
    app->OpenFile(WriteGreyBmp(*m_dir, QStringLiteral("cross.bmp"), width, height, cross));
    app->WaitForLoad();
    app->OnZoom(kZoom);
    if (!RunToEnd(*app)) return nullptr;
    return app;
  }

  static bool RunToEnd(CSkeletonApp& app) {
    RunControl& run = app.MainFrame()->Run();
    // A pruning just begun already counts as a run in progress, so it gets no extra Step here.
    // This lets the same helper finish both a first run and a pruning.
    if (!run.RunInProgress()) app.OnStep();
    if (!WaitFor([&] { return run.RunInProgress(); })) return false;
    Watchdog watchdog;
    app.OnFastForward();
    // A run may pause again under fast forward, so the command is repeated each time the run has
    // settled, until none is in progress.
    while (run.RunInProgress()) {
      if (!Settle(run, watchdog)) return false;
      app.OnFastForward();
    }
    return true;
  }

  // Opens the analysis dock and waits until it has analysed the frame shown.
  static bool OpenAnalysis(CSkeletonApp& app) {
    // The action toggles, so this must be called while the dock is hidden; on an open dock it
    // would close it.
    app.Analysis()->ToggleAction()->trigger();
    return WaitFor([&] { return app.Analysis()->Analysis().has_value(); });
  }

  static bool Step(CSkeletonApp& app) {
    Watchdog watchdog;
    // Commands that make the worker compute need the wait that follows, or the image compared
    // might still be the one before the step.
    app.OnStep();
    return Settle(app.MainFrame()->Run(), watchdog);
  }

  // Returns a copy, so a skeleton saved before the pruning stays unchanged while later steps alter
  // the document.
  static Pixels Working(CSkeletonApp& app) { return *app.MainFrame()->Document().WorkingImage(); }

  // Holds the BMP files and the exports of one case. The settings are in a separate folder that
  // lasts for the whole test program.
  std::unique_ptr<QTemporaryDir> m_dir;
};

void SkeletonAnalysisTest::pruningStepsBackAndStops() {
  auto app = FinishedRun();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  ImageDocument& document = frame.Document();
  const std::int32_t cols = document.Width();
  const Pixels skeleton = Working(*app);
  const std::vector<SpurRemoval> removals = PlanPruning(ObjectOf(skeleton, document.Height(), cols), 12.0);
  // The steps below use removals[0] and removals[1], and the Stop has to come while a second spur
  // is still marked.
  QVERIFY(removals.size() >= 2);
  // Frames are counted from 0, so this count is also the index that the pruning's first frame will
  // get.
  const std::size_t framesBefore = frame.Run().History()->FrameCount();

  CPruningCommand& pruning = *app->Pruning();
  QVERIFY(frame.menuBar()->actions()[2]->menu()->actions().contains(pruning.Action()));
  QTRY_VERIFY(pruning.Action()->isEnabled());
  double preset = 0;
  // Answers in place of the dialog and records the length offered. With the settings cleared, that
  // is the default 10; the 12 given here is what must be remembered at the end.
  pruning.SetLengthChooser([&](QWidget*, double offered) -> std::optional<double> {
    preset = offered;
    return 12.0;
  });
  // An earlier frame shown when the pruning begins: the steps go on from the newest.
  app->OnStepBack();
  QVERIFY(frame.Run().EarlierFrameShown().has_value());
  pruning.Action()->trigger();
  QCOMPARE(preset, 10.0);  // the first time
  QVERIFY(!frame.Run().EarlierFrameShown().has_value());
  QCOMPARE(Working(*app), skeleton);
  QCOMPARE(pruning.Planned(), static_cast<std::int64_t>(removals.size()));
  QVERIFY(frame.Run().RunInProgress());
  QVERIFY(!pruning.Action()->isEnabled() || !QTest::qWaitFor([&] { return pruning.Action()->isEnabled(); }, 200));
  QCOMPARE(frame.StatusText(),
           QStringLiteral("Poda: ramas más cortas que 12 px: %1. Siguiente Paso muestra la primera.").arg(removals.size()));

  // A step marks the next spur and takes away the one marked before it. Three spurs thus take four
  // steps: mark the first, the second, the third, then show the result.
  QVERIFY(Step(*app));
  QCOMPARE(Working(*app), Expected(skeleton, cols, removals, 0, 0));
  QTRY_COMPARE(frame.StatusText(), QStringLiteral("Poda: rama 1 de %1").arg(removals.size()));
  // The inspector gives the pruning's verdict on the spur shown in red, not
  // the method's tests on the frame before it.
  CPixelInspector& inspector = *app->Inspector();
  inspector.Dock()->show();
  const GridCell spurPixel = removals[0].pixels.front();
  // The inspector takes column then row, the reverse of the order in which GridCell holds them.
  inspector.ExplainPixel(spurPixel.col, spurPixel.row);
  const double spurLength = removals[0].length.Pixels();
  // Whole lengths are written without decimals and others with two and a decimal comma: 7 gives
  // "7" and 6.414 gives "6,41".
  const QString lengthText = spurLength == std::floor(spurLength) ? QString::number(spurLength)
                                                                  : QString::number(spurLength, 'f', 2).replace('.', ',');
  QCOMPARE(inspector.Dock()->Verdict()->text(), QStringLiteral("rama de %1 px < 12: se poda").arg(lengthText));
  QVERIFY(inspector.Dock()->Note()->text().isEmpty());
  inspector.Dock()->hide();
  QVERIFY(Step(*app));
  QCOMPARE(Working(*app), Expected(skeleton, cols, removals, 1, 1));
  QTRY_COMPARE(frame.StatusText(), QStringLiteral("Poda: rama 2 de %1").arg(removals.size()));
  // The pruning's frames follow the run's own in the same history.
  QCOMPARE(frame.Run().History()->FrameCount(), framesBefore + 2);
  QCOMPARE(frame.Run().History()->Info(framesBefore).stage, FrameStage::Pruning);

  // The pruning has added two frames so far. One step back shows the first of them, and a second
  // step back leaves the pruning's frames for the run's last one.
  app->OnStepBack();
  QCOMPARE(Working(*app), Expected(skeleton, cols, removals, 0, 0));
  QVERIFY(frame.StatusText().startsWith(QStringLiteral("Se muestra un paso anterior")));
  app->OnStepBack();
  QCOMPARE(Working(*app), skeleton);  // the run's own last frame
  // These two steps only move forward again through frames already in the history, so there is no
  // wait for the worker, and the image is compared at once.
  app->OnStep();
  app->OnStep();
  QCOMPARE(Working(*app), Expected(skeleton, cols, removals, 1, 1));

  // At this point spur 0 is gone and spur 1 is only marked, so the count of pruned branches must
  // be 1, not 2.
  app->OnStop();
  QTRY_VERIFY(!frame.Run().RunInProgress());
  QVERIFY(frame.Run().EndedByStop());
  QCOMPARE(frame.StatusText(), kStoppedText);
  // A stop keeps the spurs not yet removed.
  QCOMPARE(frame.Run().PrunedBranches(), 1);
  QTRY_VERIFY(!pruning.Action()->isEnabled());
  QCOMPARE(CPruningCommand::RememberedLength(), 12.0);
}

void SkeletonAnalysisTest::pruningFastForwardsToThePlannedResult() {
  auto app = FinishedRun();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  const std::int32_t rows = frame.Document().Height();
  const std::int32_t cols = frame.Document().Width();
  const Pixels skeleton = Working(*app);
  const PixelSet before = ObjectOf(skeleton, rows, cols);
  const std::vector<SpurRemoval> removals = PlanPruning(before, 12.0);
  const std::size_t framesBefore = frame.Run().History()->FrameCount();
  app->Pruning()->SetLengthChooser([](QWidget*, double) { return std::optional<double>(12.0); });
  CChartDock& chart = *app->ChartDock();
  chart.show();
  QTRY_VERIFY(app->Pruning()->Action()->isEnabled());
  // isVisibleTo asks whether the view would show inside the chart dock, whatever the state of the
  // main window. A run without pruning must not offer it.
  QVERIFY(!chart.PruningView()->isVisibleTo(&chart));
  app->Pruning()->Action()->trigger();
  QVERIFY(RunToEnd(*app));
  QCOMPARE(frame.StatusText(), kFinishedText);
  QVERIFY(!frame.Run().EndedByStop());
  QCOMPARE(frame.Run().PrunedBranches(), static_cast<std::int64_t>(removals.size()));
  // One step per spur, and one that shows the result.
  QCOMPARE(frame.Run().History()->FrameCount(), framesBefore + removals.size() + 1);
  // The two sides are reached by different ways: the left through the worker's steps, the right by
  // taking the whole plan away at once.
  QCOMPARE(Cells(ObjectOf(Working(*app), rows, cols)), Cells(PixelsLeft(before, removals)));

  // The chart shows the total length and the branches after each spur.
  chart.Refresh();
  QTRY_VERIFY(chart.PruningView()->isVisibleTo(&chart));
  const QList<QAbstractSeries*> series = chart.PruningChart()->series();
  // The order matters to the casts below: total length, number of branches, then the single point
  // of the frame shown.
  QCOMPARE(series.size(), 3);
  const auto* length = qobject_cast<QLineSeries*>(series[0]);
  const auto* branches = qobject_cast<QLineSeries*>(series[1]);
  QVERIFY(length && branches);
  // One point stands for the skeleton before any spur went, and one more follows for each spur:
  // three removals give four points.
  QCOMPARE(length->count(), static_cast<int>(removals.size()) + 1);
  std::vector<SpurRemoval> gone;
  for (int k = 0; k < length->count(); ++k) {
    // Point k is checked against a fresh analysis of the skeleton without its first k spurs.
    // `gone` therefore grows only after the comparison, and not at the last point, where no
    // removal is left to add.
    const SkeletonSummary summary = AnalyzeSkeleton(PixelsLeft(before, gone), nullptr).summary;
    QCOMPARE(length->at(k).y(), summary.totalLength.Pixels());
    QCOMPARE(branches->at(k).y(), static_cast<double>(summary.branches));
    if (k < static_cast<int>(removals.size())) gone.push_back(removals[static_cast<std::size_t>(k)]);
  }
  QVERIFY(length->at(length->count() - 1).y() < length->at(0).y());
  // The point of the frame shown: every spur gone; one step back, the last one still there.
  const auto* here = qobject_cast<QScatterSeries*>(series[2]);
  QVERIFY(here && here->count() == 1);
  QCOMPARE(here->at(0).x(), static_cast<double>(removals.size()));
  // The frame before the result marks the last spur, which is still there. With three spurs the
  // point moves from 3 back to 2.
  app->OnStepBack();
  chart.Refresh();
  // The series is fetched anew, so the check does not depend on the refresh keeping the earlier
  // object.
  const auto* back = qobject_cast<QScatterSeries*>(chart.PruningChart()->series()[2]);
  QCOMPARE(back->at(0).x(), static_cast<double>(removals.size() - 1));

  // Pruning again to the same length finds nothing and starts nothing.
  QTRY_VERIFY(app->Pruning()->Action()->isEnabled());
  // The view is still one step back, with the last spur drawn, but a pruning goes on from the
  // newest frame, where that spur has gone.
  app->Pruning()->Action()->trigger();
  QVERIFY(!frame.Run().RunInProgress());
  QCOMPARE(frame.StatusText(), QStringLiteral("Poda: ninguna rama de extremo a unión mide menos de 12 px."));
}

void SkeletonAnalysisTest::pruningIsOfferedOnlyAfterARunThatFinished() {
  auto app = StartProgram();
  QVERIFY(app);
  // Leaves time for an update that would wrongly enable the action; a check right after the start
  // could pass too early.
  QTest::qWait(120);
  QVERIFY(!app->Pruning()->Action()->isEnabled());
  // Counts the questions put to the user. It must stay 0: a refusal has to come before a length is
  // asked for.
  int asked = 0;
  app->Pruning()->SetLengthChooser([&](QWidget*, double) {
    ++asked;
    return std::optional<double>(5.0);
  });
  std::int32_t width = 0, height = 0;
  const Pixels cross = Cross(width, height);
  app->OpenFile(WriteGreyBmp(*m_dir, QStringLiteral("cross.bmp"), width, height, cross));
  app->WaitForLoad();
  app->Pruning()->Action()->trigger();  // a loaded picture, no run: refused
  QCOMPARE(asked, 0);
  // Calls the run directly, past the menu, because the run must refuse by itself in each of these
  // states. The length is a usable one, so the refusal is due to the state.
  QVERIFY(!app->MainFrame()->Run().ContinueWithPruning(5.0));
  app->OnStep();
  QTRY_VERIFY(app->MainFrame()->Run().RunInProgress());
  QVERIFY(!app->MainFrame()->Run().ContinueWithPruning(5.0));  // a run in progress
  app->OnStop();
  QTRY_VERIFY(!app->MainFrame()->Run().RunInProgress());
  QVERIFY(!app->MainFrame()->Run().ContinueWithPruning(5.0));  // a stopped run
  app->Pruning()->Action()->trigger();
  QCOMPARE(asked, 0);
}

void SkeletonAnalysisTest::closingWhileAPruningWaitsEndsIt() {
  auto app = FinishedRun();
  QVERIFY(app);
  app->Pruning()->SetLengthChooser([](QWidget*, double) { return std::optional<double>(12.0); });
  QTRY_VERIFY(app->Pruning()->Action()->isEnabled());
  app->Pruning()->Action()->trigger();
  // The first spur is now marked and the worker waits for a command that will not come; closing
  // has to release it.
  QVERIFY(Step(*app));
  QVERIFY(app->MainFrame()->Run().RunInProgress());
  Watchdog watchdog;
  // Stays armed until the program object is destroyed, since either the close or the join could
  // hang.
  watchdog.Arm("closing the window while a pruning waits at a pause");
  app->MainFrame()->close();
  app.reset();  // joins the worker
  watchdog.Disarm();
}

void SkeletonAnalysisTest::dockStartsHiddenAndIsRemembered() {
  {
    // The inner scope destroys this program before the next one is built, so the second start sees
    // only what was stored.
    auto app = StartProgram();
    QVERIFY(app);
    CAnalysisView& analysis = *app->Analysis();
    QVERIFY(analysis.Dock()->isHidden());
    QCOMPARE(analysis.Dock()->windowTitle(), QStringLiteral("Análisis del esqueleto"));
    QVERIFY(app->MainFrame()->menuBar()->actions()[4]->menu()->actions().contains(analysis.ToggleAction()));
    analysis.ToggleAction()->trigger();
    QVERIFY(analysis.Dock()->isVisible());
    app->MainFrame()->close();
  }
  // Built by hand, because StartProgram would clear the settings and with them the dock's state
  // under test.
  auto again = std::make_unique<CSkeletonApp>();
  QVERIFY(again->InitInstance());
  // isVisible on the dock is true only once its window is shown too. The check for isHidden on the
  // third start looks at the dock alone and needs no such wait.
  QVERIFY(QTest::qWaitForWindowExposed(again->MainFrame()));
  QVERIFY(again->Analysis()->Dock()->isVisible());
  again->Analysis()->ToggleAction()->trigger();
  again->MainFrame()->close();
  again.reset();
  auto third = std::make_unique<CSkeletonApp>();
  QVERIFY(third->InitInstance());
  QVERIFY(third->Analysis()->Dock()->isHidden());
}

void SkeletonAnalysisTest::rowsAndPixelsChooseEachOther() {
  auto app = FinishedRun();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  CAnalysisView& analysis = *app->Analysis();
  QVERIFY(OpenAnalysis(*app));
  const SkeletonAnalysis expected = *AnalyzeDocument(frame.Document());
  QCOMPARE(analysis.Analysis()->summary, expected.summary);
  QTableWidget& table = *analysis.Dock()->Table();
  QCOMPARE(table.rowCount(), static_cast<int>(expected.branches.size()));
  QVERIFY(expected.branches.size() >= 3);
  QVERIFY(analysis.Dock()->Summary()->text().contains(QStringLiteral("Ramas: %1").arg(expected.branches.size())));

  // Sorted by length, longest first, each branch keeps its number.
  table.sortByColumn(2, Qt::DescendingOrder);
  // The strict comparison keeps the lowest number when two branches are equally long.
  std::size_t longest = 0;
  for (std::size_t b = 1; b < expected.branches.size(); ++b) {
    if (expected.branches[b].length > expected.branches[longest].length) longest = b;
  }
  // Column 0 holds the branch's index in the analysis, not its place in the table, so sorting must
  // move it along with its row.
  QCOMPARE(table.item(0, 0)->text().toULongLong(), longest);

  for (std::size_t b = 0; b < expected.branches.size(); ++b) {
    const Branch& branch = expected.branches[b];
    // With three or more pixels the middle one is neither end: size 3 gives index 1. With two,
    // index 1 would be the last pixel, which may belong to a node.
    QVERIFY(branch.path.size() >= 3);
    // A pixel inside the branch, clicked in the view, chooses its row...
    const GridCell inside = branch.path[branch.path.size() / 2];
    QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(inside.col, inside.row));
    QCOMPARE(analysis.ChosenBranch(), std::optional<std::int64_t>(static_cast<std::int64_t>(b)));
    // ...and the row chosen outlines the branch's pixels.
    QVector<QPoint> outline;
    for (const GridCell& cell : branch.path) outline.append(QPoint(cell.col, cell.row));
    QCOMPARE(frame.View().HighlightedPixels(), outline);
  }
  // A background pixel chooses nothing new.
  const std::optional<std::int64_t> chosen = analysis.ChosenBranch();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(0, 0));
  QCOMPARE(analysis.ChosenBranch(), chosen);
}

void SkeletonAnalysisTest::viewIsColouredOnlyWhileTheDockIsOpen() {
  auto app = FinishedRun();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  CAnalysisView& analysis = *app->Analysis();
  QVERIFY(frame.View().ColourPicture().isNull());
  frame.View().setFocus();
  // Pixel (10, 12) is the middle of the crossing, a place where an open dock could find something
  // to choose.
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(10, 12));
  QVERIFY(frame.View().HighlightedPixels().isEmpty());  // the hidden dock takes no click

  analysis.ToggleAction()->trigger();
  QTRY_VERIFY(!frame.View().ColourPicture().isNull());
  const SkeletonAnalysis expected = *AnalyzeDocument(frame.Document());
  const QImage& picture = frame.View().ColourPicture();
  for (const Branch& branch : expected.branches) {
    const GridCell inside = branch.path[branch.path.size() / 2];
    // The colour picture has one pixel for each picture pixel, so it is read without the zoom.
    QCOMPARE(QColor(picture.pixel(inside.col, inside.row)),
             PartColour(branch.type == BranchType::EndToJunction ? SkeletonPart::EndToJunction
                        : branch.type == BranchType::EndToEnd    ? SkeletonPart::EndToEnd
                        : branch.type == BranchType::Cycle       ? SkeletonPart::Cycle
                                                                 : SkeletonPart::JunctionToJunction));
    // An end's own pixel takes the colour for ends instead of its branch's colour.
    if (expected.nodes[static_cast<std::size_t>(branch.firstNode)].kind == NodeKind::End) {
      QCOMPARE(QColor(picture.pixel(branch.first.col, branch.first.row)), PartColour(SkeletonPart::End));
    }
  }
  QCOMPARE(QColor(picture.pixel(0, 0)), QColor(Qt::white));
  QVERIFY(analysis.Dock()->Legend()->isVisibleTo(analysis.Dock()));

  analysis.Dock()->ByWidth()->setChecked(true);
  QVERIFY(analysis.Dock()->ColourBar()->isVisibleTo(analysis.Dock()));
  QVERIFY(!analysis.Dock()->Legend()->isVisibleTo(analysis.Dock()));
  // The start values lie outside the range of widths expected, so the first branch replaces both.
  double low = 1e9, high = -1;
  for (const Branch& branch : expected.branches) {
    QVERIFY(branch.width.has_value());
    low = std::min(low, branch.width->mean);
    high = std::max(high, branch.width->mean);
  }
  for (const Branch& branch : expected.branches) {
    const GridCell inside = branch.path[branch.path.size() / 2];
    // Colours are relative to the narrowest and widest mean among these branches, which is why
    // both limits are gathered before any colour is checked.
    QCOMPARE(QColor(frame.View().ColourPicture().pixel(inside.col, inside.row)), WidthColour(branch.width->mean, low, high));
  }

  // An earlier frame is a shape still, which the dock leaves alone; the newest again is coloured again.
  app->OnStepBack();
  QTRY_VERIFY(!analysis.Analysis().has_value());
  QVERIFY(frame.View().ColourPicture().isNull());
  app->OnStep();
  QTRY_VERIFY(analysis.Analysis().has_value());
  QVERIFY(!frame.View().ColourPicture().isNull());

  analysis.ToggleAction()->trigger();
  QVERIFY(frame.View().ColourPicture().isNull());
  QVERIFY(frame.View().HighlightedPixels().isEmpty());
}

void SkeletonAnalysisTest::exportWritesWhatTheBatchToolWrites() {
  auto app = FinishedRun();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  CAnalysisView& analysis = *app->Analysis();
  QVERIFY(OpenAnalysis(*app));
  const SkeletonAnalysis expected = *AnalyzeDocument(frame.Document());
  // The upper-case "ramas.JSON" checks that the format is chosen from the extension regardless of
  // case.
  for (const auto& [name, format] : {std::pair{QStringLiteral("ramas.csv"), AnalysisFormat::Csv},
                                     std::pair{QStringLiteral("ramas.JSON"), AnalysisFormat::Json},
                                     std::pair{QStringLiteral("grafo.graphml"), AnalysisFormat::GraphMl}}) {
    const Path file = PathIn(*m_dir, name);
    // The chooser refers to this pass's `file`, so each pass sets a new one before the click.
    analysis.SetFileChooser([&](QWidget*, const Path&) { return std::optional<Path>(file); });
    analysis.Dock()->ExportButton()->click();
    QFile written(QFile::decodeName(file.c_str()));
    QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(name));
    QCOMPARE(written.readAll().toStdString(), AnalysisText(expected, format));
    QCOMPARE(frame.StatusText(), QStringLiteral("Análisis guardado en %1.").arg(name));
  }
  // Another extension: a message naming the file, and no file.
  const Path wrong = PathIn(*m_dir, QStringLiteral("ramas.txt"));
  QVERIFY(!analysis.ExportTo(wrong));
  QVERIFY(!std::filesystem::exists(wrong));
  QVERIFY(frame.StatusText().contains(QStringLiteral("ramas.txt")));
  // A folder that does not exist.
  QVERIFY(!analysis.ExportTo(PathIn(*m_dir, QStringLiteral("no/hay/ramas.csv"))));
  QCOMPARE(frame.StatusText(), QStringLiteral("No se ha podido guardar el análisis en ramas.csv."));
}

}  // namespace ostrelo::test

// Stands outside the namespace because it defines main(), hence the qualified class name.
QTEST_MAIN(ostrelo::test::SkeletonAnalysisTest)
#include "skeleton_analysis_test.moc"
