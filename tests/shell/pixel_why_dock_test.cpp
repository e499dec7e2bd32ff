// The pixel inspector in the real main window, offscreen: the pointer's pane,
// the dock hidden at first start and remembered, a click explaining the pixel
// of the frame shown as the algorithms do, the medial axis's nearest border
// pixels outlined in the view, the morphological skeleton's colours and each
// pixel's k, and a hidden dock changing nothing.
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "algorithms/morphological_skeleton.h"
#include "algorithms/pixel_explanation.h"
#include "algorithms/stentiford.h"
#include "run/run_control.h"
#include "run_driver.h"
#include "shell/history_dock.h"
#include "shell/image_view.h"
#include "shell/pixel_why_dock.h"
#include "shell/progress_dialog.h"

namespace ostrelo::test {
namespace {

constexpr float kZoom = 8.0f;

// A blob every method needs several steps on; 0 is object at threshold 1.
const std::vector<std::string> kBlob = {
    "............",
    "..######....",
    ".########...",
    ".#########..",
    "..#######...",
    "...####.....",
    "............",
};

Pixels GreyPixels(const std::vector<std::string>& picture) {
  Pixels pixels;
  for (const std::string& row : picture) {
    for (const char ch : row) pixels.push_back(ch == '#' ? 0 : 255);
  }
  return pixels;
}

// The middle of image pixel (x, y) in the viewport at kZoom, unscrolled.
QPoint Centre(int x, int y) {
  return QPoint(static_cast<int>((static_cast<float>(x) + 0.5f) * kZoom),
                static_cast<int>((static_cast<float>(y) + 0.5f) * kZoom));
}

GridPtr WorkingGrid(CMainFrame& frame) {
  const std::optional<Pixels> pixels = frame.Document().WorkingImage();
  GridPtr grid = CreateGrid(frame.Document().Height(), frame.Document().Width());
  GridFromBuffer(grid.get(), pixels->data());
  return grid;
}

QStringList Column(const QTableWidget& table, int column) {
  QStringList texts;
  for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
  return texts;
}

}  // namespace

class InspectorTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_dir = std::make_unique<QTemporaryDir>(); }

  void startsHiddenAndIsRemembered();
  void paneShowsThePixelUnderThePointer();
  void clickExplainsTheThinningPixelOfTheFrameShown_data();
  void clickExplainsTheThinningPixelOfTheFrameShown();
  void medialAxisOutlinesTheNearestBorderPixels();
  void hiddenDockLeavesClicksAlone();
  void followsTheFrameOnTheScreenAndClearsOnANewPicture();
  void markedPixelShowsTheTestsThatMarkedIt();
  void morphologicalStepShowsItsColoursAndEachPixelsK();
  void templateWindowAndInspectorShowTheSameTemplate();

 private:
  // The program with the blob loaded, method chosen, at kZoom.
  std::unique_ptr<CSkeletonApp> OpenBlob(int method, const std::vector<std::string>& picture = kBlob) {
    auto app = StartProgram();
    if (!app) return nullptr;
    const Path path = WriteGreyBmp(*m_dir, QStringLiteral("blob.bmp"), static_cast<std::int32_t>(picture[0].size()),
                                   static_cast<std::int32_t>(picture.size()), GreyPixels(picture));
    app->OnSelectMethod(method);
    app->OpenFile(path);
    app->WaitForLoad();
    app->OnZoom(kZoom);
    return app;
  }

  // `steps` Steps, each waited for.
  static bool Step(CSkeletonApp& app, int steps) {
    Watchdog watchdog;
    for (int i = 0; i < steps; ++i) {
      app.OnStep();
      if (!Settle(app.MainFrame()->Run(), watchdog)) return false;
    }
    return true;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
};

void InspectorTest::startsHiddenAndIsRemembered() {
  {
    auto app = StartProgram();
    QVERIFY(app);
    CPixelInspector& inspector = *app->Inspector();
    QVERIFY(inspector.Dock()->isHidden());
    QVERIFY(inspector.PointerPane()->isHidden());
    QCOMPARE(inspector.Dock()->windowTitle(), QStringLiteral("Inspector"));
    QAction* item = inspector.ToggleAction();
    QVERIFY(app->MainFrame()->menuBar()->actions()[4]->menu()->actions().contains(item));
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(inspector.Dock()->isVisible());
    QVERIFY(item->isChecked());
    app->MainFrame()->close();
  }
  auto again = std::make_unique<CSkeletonApp>();  // settings kept from the first
  QVERIFY(again->InitInstance());
  QVERIFY(QTest::qWaitForWindowExposed(again->MainFrame()));
  QVERIFY(again->Inspector()->Dock()->isVisible());
  again->Inspector()->ToggleAction()->trigger();
  again->MainFrame()->close();
  again.reset();
  auto third = std::make_unique<CSkeletonApp>();
  QVERIFY(third->InitInstance());
  QVERIFY(third->Inspector()->Dock()->isHidden());
}

void InspectorTest::paneShowsThePixelUnderThePointer() {
  auto app = OpenBlob(METHOD_ZHANG_SUEN);
  QVERIFY(app);
  CImageView& view = app->MainFrame()->View();
  QLabel* pane = app->Inspector()->PointerPane();
  QTest::mouseMove(view.viewport(), Centre(3, 2));
  QTRY_COMPARE(pane->text(), QStringLiteral("3, 2: objeto"));
  QVERIFY(pane->isVisible());
  QTest::mouseMove(view.viewport(), Centre(0, 0));
  QTRY_COMPARE(pane->text(), QStringLiteral("0, 0: fondo"));
  // Past the image's right edge: nothing to say.
  QTest::mouseMove(view.viewport(), Centre(static_cast<int>(kBlob[0].size()) + 2, 1));
  QTRY_VERIFY(pane->isHidden());

  QVERIFY(Step(*app, 2));  // the first north-west marks
  const GridPtr shown = WorkingGrid(*app->MainFrame());
  int markedX = -1, markedY = -1;
  for (int r = 0; r < shown->rows && markedX < 0; ++r) {
    for (int c = 0; c < shown->cols; ++c) {
      if ((*shown)[r][c] == PIXEL_MARKED) {
        markedX = c;
        markedY = r;
        break;
      }
    }
  }
  QVERIFY(markedX >= 0);
  QTest::mouseMove(view.viewport(), Centre(markedX, markedY));
  QTRY_COMPARE(pane->text(), QStringLiteral("%1, %2: marcado").arg(markedX).arg(markedY));
}

void InspectorTest::clickExplainsTheThinningPixelOfTheFrameShown_data() {
  QTest::addColumn<int>("method");
  QTest::addColumn<int>("steps");
  QTest::newRow("Zhang-Suen, before the run") << int{METHOD_ZHANG_SUEN} << 0;
  QTest::newRow("Zhang-Suen, frame 2") << int{METHOD_ZHANG_SUEN} << 3;
  QTest::newRow("Stentiford, frame 3") << int{METHOD_STENTIFORD} << 4;
}

void InspectorTest::clickExplainsTheThinningPixelOfTheFrameShown() {
  QFETCH(int, method);
  QFETCH(int, steps);
  auto app = OpenBlob(method);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QVERIFY(Step(*app, steps));
  // The first Step only starts the run; every later one shows one more frame.
  const std::int64_t index = steps > 0 ? steps - 1 : 0;
  CPixelInspector& inspector = *app->Inspector();
  QCOMPARE(inspector.ShownFrameIndex(), index);
  const Reference reference = RunReference(method, kBlob);
  const GridPtr shown = WorkingGrid(frame);
  if (index > 0) QCOMPARE(Bytes(*shown), reference.publishes[static_cast<std::size_t>(index - 1)]);

  inspector.ToggleAction()->trigger();
  CInspectorDock& dock = *inspector.Dock();
  for (const auto& [x, y] : {std::pair{2, 1}, std::pair{4, 3}, std::pair{0, 0}}) {
    QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(x, y));
    const PixelExplanation expected = method == METHOD_ZHANG_SUEN ? ExplainZhangSuen(*shown, index, y, x)
                                                                  : ExplainStentiford(*shown, index, y, x);
    QVERIFY(dock.Heading()->text().contains(QStringLiteral("Píxel %1, %2 · paso %3").arg(x).arg(y).arg(index)));
    QCOMPARE(dock.Verdict()->text(), QString::fromStdString(expected.verdict));
    // A red pixel shows the tests that marked it (markedPixelShowsTheTestsThatMarkedIt).
    if (expected.value == PIXEL_MARKED) continue;
    QStringList names, holds;
    for (const PixelTest& test : expected.tests) {
      QString name = QString::fromStdString(test.name);
      if (!expected.countNote.empty() && std::holds_alternative<std::int64_t>(test.value)) {
        name += QStringLiteral("\n* ") + QString::fromStdString(expected.countNote);
      }
      names << name;
      holds << (test.holds ? QStringLiteral("sí") : QStringLiteral("no"));
    }
    QCOMPARE(Column(*dock.Tests(), 0), names);
    QCOMPARE(Column(*dock.Tests(), 2), holds);
    for (int k = 0; k < 9; ++k) QCOMPARE(dock.Cell(k)->Value(), expected.block[static_cast<std::size_t>(k)]);
    QCOMPARE(dock.Pattern()->isVisibleTo(&dock), expected.pattern.has_value());
    // The template beside the block is the progress window's for this frame.
    if (expected.pattern && index > 0) QCOMPARE(dock.PatternCaption()->text(), QStringLiteral("Plantilla de este paso"));
    if (x > 0) QCOMPARE(expected.pattern.has_value(), method == METHOD_STENTIFORD);
  }
}

void InspectorTest::medialAxisOutlinesTheNearestBorderPixels() {
  auto app = OpenBlob(METHOD_AXIS_CITYBLOCK);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  app->OnStep();
  QVERIFY(WaitFor([&] { return frame.Run().RunInProgress(); }));
  app->OnFastForward();
  Watchdog watchdog;
  while (frame.Run().RunInProgress()) {
    QVERIFY(Settle(frame.Run(), watchdog));
    app->OnFastForward();
  }
  CPixelInspector& inspector = *app->Inspector();
  inspector.ToggleAction()->trigger();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(4, 3));

  const GridPtr input = Grid(kBlob);
  const BorderList border = *FindBorderPoints(*input);
  const PixelExplanation expected = ExplainMedialAxis(*WorkingGrid(frame), *input, border, METRIC_CITYBLOCK, 3, 4);
  QVERIFY(expected.axis.has_value());
  QVERIFY(inspector.Dock()->Facts()->isVisibleTo(inspector.Dock()));
  QVERIFY(inspector.Dock()->Facts()->text().contains(
      QStringLiteral("Distancia al borde: %1").arg(static_cast<double>(expected.axis->distance))));
  QVector<QPoint> nearest;
  for (const BorderPoint& point : expected.axis->nearest) nearest.append(QPoint(point.col, point.row));
  QCOMPARE(frame.View().HighlightedPixels(), nearest);
  QCOMPARE(inspector.Dock()->Verdict()->text(), QString::fromStdString(expected.verdict));

  QTest::mouseMove(frame.View().viewport(), Centre(4, 3));
  QTRY_VERIFY(inspector.PointerPane()->text().startsWith(QStringLiteral("4, 3: ")));
  QVERIFY(inspector.PointerPane()->text().endsWith(
      QStringLiteral("distancia %1").arg(static_cast<double>(expected.axis->distance))));

  // A background pixel has no nearest border pixels to outline.
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(0, 0));
  QVERIFY(frame.View().HighlightedPixels().isEmpty());
}

void InspectorTest::hiddenDockLeavesClicksAlone() {
  // Wider and taller at 800% than the window: both bars scroll.
  std::vector<std::string> wide(40, std::string(90, '.'));
  for (int r = 5; r < 30; ++r) wide[static_cast<std::size_t>(r)].replace(10, 50, std::string(50, '#'));
  auto app = OpenBlob(METHOD_ZHANG_SUEN, wide);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QTRY_VERIFY(frame.View().horizontalScrollBar()->isEnabled());
  frame.View().horizontalScrollBar()->setValue(3);
  const int scrollX = frame.View().ScrollX();
  const float zoom = frame.View().Zoom();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(2, 2));
  QVERIFY(app->Inspector()->Dock()->isHidden());
  QCOMPARE(frame.View().ScrollX(), scrollX);
  QCOMPARE(frame.View().Zoom(), zoom);
  QVERIFY(frame.View().HighlightedPixels().isEmpty());
  // Opened afterwards, it explains the pixel clicked, scrolled as it was.
  app->Inspector()->ToggleAction()->trigger();
  QVERIFY(app->Inspector()->Dock()->Heading()->text().contains(QStringLiteral("Píxel %1, 2").arg(2 + scrollX)));
}

// Step by step, through fast forward and onto a new picture, the dock names
// the frame the view shows and outlines the pixel it explains.
void InspectorTest::followsTheFrameOnTheScreenAndClearsOnANewPicture() {
  // A bar that takes many steps to thin.
  std::vector<std::string> bar(24, std::string(40, '.'));
  for (int r = 3; r < 21; ++r) bar[static_cast<std::size_t>(r)].replace(3, 34, std::string(34, '#'));
  auto app = OpenBlob(METHOD_ZHANG_SUEN, bar);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  CPixelInspector& inspector = *app->Inspector();
  inspector.ToggleAction()->trigger();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(4, 3));
  QCOMPARE(frame.View().InspectedPixel(), std::optional<QPoint>(QPoint(4, 3)));
  const auto heading = [&] { return inspector.Dock()->Heading()->text(); };
  const auto names = [&](std::int64_t index) { return QStringLiteral("Píxel 4, 3 · paso %1 ·").arg(index); };
  for (int step = 1; step <= 4; ++step) {
    QVERIFY(Step(*app, 1));
    const std::int64_t index = inspector.ShownFrameIndex();
    QTRY_VERIFY2(heading().contains(names(index)), qPrintable(heading()));
    const PixelExplanation expected = ExplainZhangSuen(*WorkingGrid(frame), index, 3, 4);
    if (expected.value == PIXEL_MARKED) continue;  // explained by the tests that marked it
    QCOMPARE(inspector.Dock()->Verdict()->text(), QString::fromStdString(expected.verdict));
  }
  app->OnFastForward();
  Watchdog watchdog;
  while (frame.Run().RunInProgress()) {
    QVERIFY(Settle(frame.Run(), watchdog));
    app->OnFastForward();
  }
  QTRY_VERIFY2(heading().contains(names(inspector.ShownFrameIndex())), qPrintable(heading()));
  QVERIFY(inspector.ShownFrameIndex() > 4);

  const Path other = WriteGreyBmp(*m_dir, QStringLiteral("other.bmp"), 12, 7, GreyPixels(kBlob));
  app->OpenFile(other);
  app->WaitForLoad();
  QTRY_COMPARE(heading(), QStringLiteral("Haga clic en un píxel de la imagen."));
  QCOMPARE(frame.View().InspectedPixel(), std::nullopt);
  QVERIFY(inspector.Dock()->Tests()->rowCount() == 0);
}

// A red pixel is explained by the tests of the pass that marked it, on the
// frame before, and the dock says so; the verdict is the frame's own.
void InspectorTest::markedPixelShowsTheTestsThatMarkedIt() {
  auto app = OpenBlob(METHOD_ZHANG_SUEN);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QVERIFY(Step(*app, 2));  // frame 1: the first north-west marks
  CPixelInspector& inspector = *app->Inspector();
  QCOMPARE(inspector.ShownFrameIndex(), 1);
  const GridPtr shown = WorkingGrid(frame);
  std::optional<QPoint> red;
  for (int r = 0; r < shown->rows && !red; ++r) {
    for (int c = 0; c < shown->cols && !red; ++c) {
      if ((*shown)[r][c] == PIXEL_MARKED) red = QPoint(c, r);
    }
  }
  QVERIFY(red);
  inspector.ToggleAction()->trigger();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(red->x(), red->y()));
  const PixelExplanation marking = ExplainZhangSuen(*Grid(kBlob), 0, red->y(), red->x());
  QCOMPARE(marking.markedNext, std::optional<bool>(true));
  QStringList holds;
  for (const PixelTest& test : marking.tests) holds << (test.holds ? QStringLiteral("sí") : QStringLiteral("no"));
  CInspectorDock& dock = *inspector.Dock();
  QCOMPARE(Column(*dock.Tests(), 2), holds);
  QCOMPARE(Column(*dock.Tests(), 2).first(), QStringLiteral("sí"));  // it was object when marked
  QVERIFY(dock.Note()->isVisibleTo(&dock));
  QVERIFY(dock.Note()->text().contains(QStringLiteral("marcado en el paso 1")));
  QCOMPARE(dock.Verdict()->text(), QString::fromStdString(ExplainZhangSuen(*shown, 1, red->y(), red->x()).verdict));
  for (int k = 0; k < 9; ++k) QCOMPARE(dock.Cell(k)->Value(), marking.block[static_cast<std::size_t>(k)]);
  // An object pixel of the same frame is explained on the frame itself.
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(4, 3));
  QVERIFY(!dock.Note()->isVisibleTo(&dock));
}

// The k a pixel joins the skeleton at comes from the run's depth map here,
// and from the pixel's own neighbourhood in the inspector.
void InspectorTest::morphologicalStepShowsItsColoursAndEachPixelsK() {
  auto app = OpenBlob(METHOD_MORPHOLOGICAL);
  QVERIFY(app);
  QVERIFY(Step(*app, 3));  // the run starts, shows k = 0, then k = 1
  CMainFrame& frame = *app->MainFrame();
  QCOMPARE(DescribeFrame(FrameShownBy(frame.Run())), QStringLiteral("Paso 2 de 2 · erosión 1 (el más reciente)"));
  CPixelInspector& inspector = *app->Inspector();
  inspector.ToggleAction()->trigger();
  CInspectorDock& dock = *inspector.Dock();

  const GridPtr input = Grid(kBlob);
  const std::optional<ErosionDepths> depths = MeasureErosionDepths(*input);
  QVERIFY(depths);
  bool sawSkeleton = false, sawOther = false;
  QPoint skeletonPixel;
  std::int32_t skeletonK = 0;
  for (std::int32_t r = 0; r < input->rows; ++r) {
    for (std::int32_t c = 0; c < input->cols; ++c) {
      if ((*input)[r][c] != PIXEL_OBJECT) continue;
      const std::optional<std::int32_t> k = SkeletonStepOf(*depths, r, c);
      if (k ? sawSkeleton : sawOther) continue;
      (k ? sawSkeleton : sawOther) = true;
      if (k) {
        skeletonPixel = QPoint(c, r);
        skeletonK = *k;
      }
      QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(c, r));
      QVERIFY(dock.Legend()->isVisibleTo(&dock));
      for (const char* colour : {"Eᵏ(X): lo que queda por erosionar", "píxeles que añade este k",
                                 "esqueleto de los k anteriores"}) {
        QVERIFY(dock.Legend()->text().contains(QString::fromUtf8(colour)));
      }
      const QString expected =
          k ? QStringLiteral("k de este píxel: entra en el esqueleto en k = %1 (resiste %2 erosiones)")
                  .arg(*k)
                  .arg(depths->At(r, c))
            : QStringLiteral("k de este píxel: ninguno, no entra en el esqueleto (resiste %1 erosiones)")
                  .arg(depths->At(r, c));
      QCOMPARE(dock.Facts()->text(), expected);
    }
  }
  QVERIFY(sawSkeleton && sawOther);
  // The pointer's pane names a step's grey.
  QTest::mouseMove(frame.View().viewport(), Centre(skeletonPixel.x(), skeletonPixel.y()));
  QTRY_VERIFY(inspector.PointerPane()->text().startsWith(
      QStringLiteral("%1, %2: gris ").arg(skeletonPixel.x()).arg(skeletonPixel.y())));
  const QString meaning = skeletonK < 1    ? QStringLiteral(", esqueleto de k anteriores")
                          : skeletonK == 1 ? QStringLiteral(", añadido en este k")
                                           : QStringLiteral(", Eᵏ(X)");
  QVERIFY2(inspector.PointerPane()->text().endsWith(meaning), qPrintable(inspector.PointerPane()->text()));
  // The background has no k, and no colours to explain.
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(0, 0));
  QVERIFY(!dock.Legend()->isVisibleTo(&dock));
  QVERIFY(!dock.Facts()->isVisibleTo(&dock));

  // The last frame is the skeleton in black on white: the pixel keeps its k,
  // the step colours no longer apply.
  app->OnFastForward();
  QVERIFY(WaitFor([&] { return !frame.Run().RunInProgress(); }));
  for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(skeletonPixel.x(), skeletonPixel.y()));
  QVERIFY(dock.Facts()->isVisibleTo(&dock));
  QVERIFY(dock.Facts()->text().startsWith(QStringLiteral("k de este píxel: entra en el esqueleto en k = ")));
  QVERIFY(!dock.Legend()->isVisibleTo(&dock));
}

}  // namespace ostrelo::test


namespace ostrelo::test {

// Frame by frame, forwards, back through the history and forwards again: the
// progress window's template and the inspector's are the pass's that made
// the frame on the screen.
void InspectorTest::templateWindowAndInspectorShowTheSameTemplate() {
  auto app = OpenBlob(METHOD_STENTIFORD);
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  CPixelInspector& inspector = *app->Inspector();
  inspector.ToggleAction()->trigger();
  CInspectorDock& dock = *inspector.Dock();
  CProgressDialog& progress = frame.ProgressDialog();
  const auto agree = [&](const char* when) -> bool {
    QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, Centre(3, 2));
    const std::int64_t index = inspector.ShownFrameIndex();
    const std::optional<Template> made = StentifordTemplateOfFrame(static_cast<std::size_t>(index));
    const QString where = QStringLiteral("%1, frame %2").arg(QLatin1String(when)).arg(index);
    if (!made || !progress.isVisible() || !dock.Pattern()->isVisibleTo(&dock)) {
      qWarning("%s: template window or inspector pattern missing", qPrintable(where));
      return false;
    }
    for (int k = 0; k < 9; ++k) {
      const std::uint8_t expected = (*made)[static_cast<std::size_t>(k)];
      if (progress.Cell(k)->isHidden() || progress.Cell(k)->Color() != expected ||
          dock.PatternCell(k)->Color() != expected) {
        qWarning("%s: cell %d is %d in the window and %d in the inspector, the pass's is %d", qPrintable(where), k,
                 progress.Cell(k)->Color(), dock.PatternCell(k)->Color(), expected);
        return false;
      }
    }
    return true;
  };
  // Six frames: every template, and the first two again after a sweep.
  QVERIFY(Step(*app, 1));
  for (int k = 0; k < 6; ++k) {
    QVERIFY(Step(*app, 1));
    QVERIFY(agree("forwards"));
  }
  for (int k = 0; k < 5; ++k) {
    app->OnStepBack();
    QVERIFY(agree("back"));
  }
  QCOMPARE(inspector.ShownFrameIndex(), std::int64_t{1});
  for (int k = 0; k < 3; ++k) {
    QVERIFY(Step(*app, 1));
    QVERIFY(agree("forwards through the history"));
  }
  frame.Run().Shutdown();
}

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::InspectorTest)
#include "pixel_why_dock_test.moc"
