// The window's teaching commands through the real main window: Ver >
// "Esqueleto sobre la imagen" paints and saves the overlay, Ver > "Comparar
// métodos" shows each method's own result while a run waits untouched in the
// main window.
#include <QAction>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "export/method_difference.h"
#include "gif_reading.h"
#include "shell/animation_export.h"
#include "export/skeleton_overlay.h"
#include "imageio/compare_sheet.h"
#include "imageio/picture_bytes.h"
#include "run/run_control.h"
#include "run/run_rig.h"
#include "shell/compare_dialog.h"
#include "shell/image_view.h"
#include "shell/overlay_picture.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"
#include "shell_fixtures.h"

namespace ostrelo::test {
namespace {

// Each test opens this picture, and the expected pixels are worked out from it too, so a change of
// shape changes both sides of the comparisons.
const std::vector<std::string>& kShape = kRingPicture;

// The qualified name reaches the fixtures' helper that takes a grid; this overload only spares the
// tests building the grid from text.
std::vector<std::uint8_t> Bytes(const std::vector<std::string>& picture) { return test::Bytes(*Grid(picture)); }

// Taken from the first row alone, so the rows must all have the same length.
std::int32_t Width() { return static_cast<std::int32_t>(kShape[0].size()); }
std::int32_t Height() { return static_cast<std::int32_t>(kShape.size()); }

// Runs the selected method to its end through the window's own commands;
// the medial axis stops fast forward at each stage, so it is given again.
bool RunToEnd(CSkeletonApp& app) {
  // Fast forward never starts a run, so a Step has to come first; it computes nothing and leaves
  // the worker at its first pause.
  app.OnCommand(ID_STEP);
  // The predicate also acts: each poll that finds the worker paused sends fast forward again.
  // Polling keeps the event loop turning, which the worker needs because this thread serves its
  // window requests. After 5 seconds the result is false.
  return QTest::qWaitFor(
      [&] {
        RunControl& run = app.MainFrame()->Run();
        if (RunEvents::Iniciado(run).IsSet() && !run.StepInProgress()) app.OnCommand(ID_FAST_FORWARD);
        // The text alone is not enough: callers close the end box next, so it must already be
        // open.
        return app.MainFrame()->StatusText() == kFinishedText && OpenMessageBoxes().size() == 1;
      },
      5000);
}

// The program started on the ring, `method` chosen and run to its end, the
// end box closed.
std::unique_ptr<CSkeletonApp> FinishedRun(const QTemporaryDir& dir, int command) {
  // A null result stands for failure, because QVERIFY can only be used in a function that returns
  // void; callers check the pointer themselves.
  auto app = StartProgram();
  if (!app) return nullptr;
  app->OpenFile(WriteGreyBmp(dir, QStringLiteral("shape.bmp"), Width(), Height(), Bytes(kShape)));
  app->WaitForLoad();
  // The method is chosen before the first Step, since one chosen during a run applies only to the
  // next run.
  app->OnCommand(command);
  if (!RunToEnd(*app)) return nullptr;
  for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  return app;
}

}  // namespace

// QtTest runs each private slot as a test. Each one makes its own folder and program, so none
// depends on another's outcome or on their order.
class TeachingTest : public QObject {
  Q_OBJECT

 private slots:
  void overlayIsPaintedAndSaved();
  void compareShowsEachMethodsOwnResultWithoutTouchingTheRun();
  void exportWritesTheFramesKeptSoFar();
  void cancelledExportLeavesNoFile();
};

void TeachingTest::overlayIsPaintedAndSaved() {
  // Declared before the program so that it is destroyed after it; the folder with the opened
  // picture outlives the program.
  QTemporaryDir dir;
  const auto app = FinishedRun(dir, ID_METHOD_ZHANG_SUEN);
  QVERIFY(app);

  QAction* overlay = app->MenuAction(ID_SKELETON_OVERLAY);
  QVERIFY(overlay && overlay->isCheckable() && !overlay->isChecked());
  overlay->trigger();
  QVERIFY(overlay->isChecked());
  CImageView& view = app->MainFrame()->View();
  QVERIFY(view.SkeletonOverlayShown());

  const std::vector<std::uint8_t> skeleton = RunReference(METHOD_ZHANG_SUEN, kShape).publishes.back();
  // RGB32 has opaque alpha, as qRgb does, so the values compare directly. The loop takes viewport
  // pixel (c, r) for image pixel (c, r), which holds only at 100% zoom, unscrolled.
  const QImage painted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (std::int32_t r = 0; r < Height(); ++r) {
    for (std::int32_t c = 0; c < Width(); ++c) {
      // The reference is stored row by row: in a picture 5 wide, row 2, column 3 is index 2 * 5 +
      // 3 = 13. QImage takes the column first instead.
      const bool object = skeleton[static_cast<std::size_t>(r * Width() + c)] == PIXEL_OBJECT;
      // The grey comes from the shape as loaded, not from the thinned image, so object pixels the
      // method deleted must still show in their pale shade.
      const int pale = PaleGrey(kShape[r][c] == '#' ? 0 : 255);
      QCOMPARE(painted.pixel(c, r), object ? qRgb(255, 0, 0) : qRgb(pale, pale, pale));
    }
  }

  ScriptedFileChooser chooser{{PathIn(dir, QStringLiteral("overlay.png"))}, {}};
  app->SetSaveChooser(chooser.Bind());
  app->OnCommand(ID_SAVE_IMAGE_AS);
  QImage saved(dir.filePath(QStringLiteral("overlay.png")));
  // The grab covers the whole viewport, so it is cut to the picture's size before being compared
  // with the file.
  QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), painted.copy(0, 0, Width(), Height()));

  // An earlier frame of the run, shown with the overlay still on, is painted
  // as that frame's overlay, not as the one made for the last frame.
  const auto last = view.Document().WorkingImage();
  // One step back may not be enough: Zhang-Suen's closing pass deletes nothing, so its frame
  // equals the one before. The limit of 10 ends the loop if the image never changes, and the next
  // check then fails.
  for (int back = 0; back < 10 && view.Document().WorkingImage() == last; ++back) app->OnCommand(ID_STEP_BACK);
  QVERIFY(view.Document().WorkingImage() != last);
  const QImage earlier = SkeletonOverlayImage(view.Document()).convertToFormat(QImage::Format_RGB32);
  QVERIFY(!earlier.isNull());
  const QImage repainted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(repainted.copy(0, 0, Width(), Height()), earlier);

  overlay->trigger();
  QVERIFY(!view.SkeletonOverlayShown());
}

void TeachingTest::compareShowsEachMethodsOwnResultWithoutTouchingTheRun() {
  QTemporaryDir dir;
  auto app = StartProgram();
  QVERIFY(app);
  app->OpenFile(WriteGreyBmp(dir, QStringLiteral("shape.bmp"), Width(), Height(), Bytes(kShape)));
  app->WaitForLoad();
  app->OnCommand(ID_METHOD_STENTIFORD);
  app->OnCommand(ID_STEP);
  app->OnCommand(ID_STEP);
  // Once the worker is back at its pause, the count and image read below can change only through
  // the main run being moved.
  QVERIFY(QTest::qWaitFor([&] { return !app->MainFrame()->Run().StepInProgress(); }, 5000));
  const std::int64_t publishesBefore = app->MainFrame()->Run().PublishCount();
  const auto imageBefore = app->MainFrame()->Document().WorkingImage();

  app->MenuAction(ID_COMPARE_METHODS)->trigger();
  CCompareDialog* dialog = app->CompareDialog();
  QVERIFY(dialog && dialog->isVisible());
  QVERIFY(QTest::qWaitFor([&] { return dialog->HasResults(); }, 10000));

  const SheetLayout layout = LayOutSheet(Width(), Height(), static_cast<int>(Methods().size()));
  const QImage sheet = dialog->SheetImage().convertToFormat(QImage::Format_RGB32);
  // The method number serves as reference method, result index and tile position alike, so a
  // result put in another method's place fails here.
  for (int method = 0; method < static_cast<int>(Methods().size()); ++method) {
    const Reference own = RunReference(method, kShape);
    const MethodResult& result = dialog->Results()[static_cast<std::size_t>(method)];
    QCOMPARE(result.pixels, own.publishes.back());
    QCOMPARE(result.steps, static_cast<std::int64_t>(own.publishes.size()));
    // Cuts just this method's image out of the sheet and compares it with a tile drawn from the
    // reference run.
    QCOMPARE(sheet.copy(QRect(layout.ImageOrigin(method), layout.imageSize)),
             TileImage(own.publishes.back(), Width(), Height(), layout));
  }

  dialog->ChooseDifference(METHOD_AXIS_EUCLIDEAN, METHOD_ZHANG_SUEN);
  // The two methods go in the same order as in ChooseDifference above.
  const auto difference = MethodDifference(RunReference(METHOD_AXIS_EUCLIDEAN, kShape).publishes.back(),
                                           RunReference(METHOD_ZHANG_SUEN, kShape).publishes.back());
  QVERIFY(difference);
  QCOMPARE(dialog->DifferenceImage(), RgbImage(*difference, Width(), Height()));

  // The main window's run still waits at its pause, its image untouched.
  QCOMPARE(app->MainFrame()->StatusText(), kStartedText);
  QCOMPARE(app->MainFrame()->Run().PublishCount(), publishesBefore);
  QCOMPARE(app->MainFrame()->Document().WorkingImage(), imageBefore);
  QVERIFY(app->MainFrame()->Run().RunInProgress());
}

// Stentiford paused after three steps: the animation holds the three frames
// kept so far, each the image that step showed; the run then goes on.
void TeachingTest::exportWritesTheFramesKeptSoFar() {
  QTemporaryDir dir;
  auto app = StartProgram();
  QVERIFY(app);
  // Nothing has been loaded or run yet, so the command must answer with a message only.
  app->OnCommand(ID_EXPORT_ANIMATION);
  QCOMPARE(app->MainFrame()->StatusText(), QStringLiteral("No hay pasos que exportar: ejecute un método primero."));

  app->OpenFile(WriteGreyBmp(dir, QStringLiteral("shape.bmp"), Width(), Height(), Bytes(kShape)));
  app->WaitForLoad();
  app->OnCommand(ID_METHOD_STENTIFORD);
  // Four Steps give three frames: the first only starts the run, and the other three publish one
  // pass each.
  for (int step = 0; step < 4; ++step) {
    app->OnCommand(ID_STEP);
    const RunControl& run = app->MainFrame()->Run();
    QVERIFY(QTest::qWaitFor([&] { return RunEvents::Iniciado(run).IsSet() && !run.StepInProgress(); }, 5000));
  }
  QCOMPARE(app->MainFrame()->Run().PublishCount(), 3);

  ScriptedFileChooser chooser{{PathIn(dir, QStringLiteral("run.gif"))}, {}};
  app->SetAnimationChooser(chooser.Bind());
  app->MenuAction(ID_EXPORT_ANIMATION)->trigger();
  QVERIFY(app->AnimationExport());
  // The export finishes while the event loop runs; this text also marks the point from which the
  // file can be read.
  QTRY_COMPARE_WITH_TIMEOUT(app->MainFrame()->StatusText(), QStringLiteral("Animación guardada en run.gif (3 fotogramas)."), 5000);

  QFile file(dir.filePath(QStringLiteral("run.gif")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // QByteArray holds char, which may be signed; the conversion to unsigned bytes turns -1 back
  // into 255.
  const auto decoded = DecodeGif(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  QVERIFY(decoded);
  const Reference own = RunReference(METHOD_STENTIFORD, kShape);
  QCOMPARE(decoded->frames.size(), std::size_t{3});
  Palette binary{};
  SetBinaryPalette(&binary);
  for (std::size_t i = 0; i < 3; ++i) {
    // The decoder yields colours while the reference holds pixel values, so the values first go
    // through the black, red and white palette.
    QCOMPARE(decoded->frames[i].colours, ColoursOf(own.publishes[i].data(), binary, own.publishes[i].size()));
  }
  QVERIFY(app->MainFrame()->Run().RunInProgress());
}

void TeachingTest::cancelledExportLeavesNoFile() {
  QTemporaryDir dir;
  const auto app = FinishedRun(dir, ID_METHOD_AXIS_EUCLIDEAN);
  QVERIFY(app);

  ScriptedFileChooser chooser{{PathIn(dir, QStringLiteral("run.gif"))}, {}};
  app->SetAnimationChooser(chooser.Bind());
  app->MenuAction(ID_EXPORT_ANIMATION)->trigger();
  // There is no wait between the trigger and the click, so the cancel reaches an export whose
  // progress window is still up.
  QVERIFY(app->AnimationExport() && app->AnimationExport()->Progress()->isVisible());
  auto* cancel = app->AnimationExport()->Progress()->findChild<QPushButton*>();
  QVERIFY(cancel);
  QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
  QTest::mouseClick(cancel, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(app->MainFrame()->StatusText(),
                            QStringLiteral("Exportación cancelada: no se ha escrito ningún fichero."), 5000);
  // Hidden files are listed too, so a partly written file left under a dotted name would also fail
  // the test.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shape.bmp")});
}

}  // namespace ostrelo::test

// The name is qualified because the macro stands outside the namespace. The moc include after it
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ostrelo::test::TeachingTest)
#include "teaching_test.moc"
