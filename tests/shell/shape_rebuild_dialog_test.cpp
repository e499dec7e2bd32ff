// Ver > "Reconstruir la forma": offered once a run has ended; the
// morphological skeleton gives the object back exactly, a medial axis the
// union of its disks with the pixels no disk covers in red and the share in
// the status line, a thinning an explanation and no picture; the picture is
// saved through the picture writer, and a failed save leaves the old file.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>

#include "algorithms/method_table.h"
#include "grid_picture.h"
#include "run/run_control.h"
#include "run_driver.h"
#include "shell/main_frame.h"
#include "shell/shape_rebuild_dialog.h"
#include "shell/skeleton_app.h"
#include "shell_fixtures.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Path = std::filesystem::path;

// qRgb gives opaque values, and so does pixel() on an RGB32 image, so the colours can be compared
// as whole numbers.
const QRgb kRebuiltBlack = qRgb(0, 0, 0);
const QRgb kMissingRed = qRgb(255, 0, 0);
const QRgb kBackgroundWhite = qRgb(255, 255, 255);

// The grid's cell values go into the file unchanged as grey levels, row by row. WriteGreyBmp takes
// width before height, hence cols before rows.
Path WritePicture(const QTemporaryDir& dir, const QString& name, const std::vector<std::string>& picture) {
  const GridPtr grid = Grid(picture);
  std::vector<std::uint8_t> pixels(std::size_t(grid->rows) * std::size_t(grid->cols));
  GridToBuffer(grid.get(), pixels.data());
  return WriteGreyBmp(dir, name, grid->cols, grid->rows, pixels);
}

// Turns a method id into the menu command that selects it, so the rows built from Methods() can go
// through OnCommand. Five methods have commands of their own; any other gets ID_METHOD_EXTRA_BASE
// plus its id. A method given its own command needs a case here, or the wrong command is sent.
int CommandOf(int method) {
  switch (method) {
    case METHOD_STENTIFORD: return ID_METHOD_STENTIFORD;
    case METHOD_AXIS_CITYBLOCK: return ID_METHOD_AXIS_CITYBLOCK;
    case METHOD_AXIS_CHESSBOARD: return ID_METHOD_AXIS_CHESSBOARD;
    case METHOD_AXIS_EUCLIDEAN: return ID_METHOD_AXIS_EUCLIDEAN;
    case METHOD_ZHANG_SUEN: return ID_METHOD_ZHANG_SUEN;
    default: return ID_METHOD_EXTRA_BASE + method;
  }
}

// Whether the item is offered as the Ver menu opens.
bool Offered(CSkeletonApp& app) {
  // The enabled state is read only after aboutToShow has been emitted by hand on each menu holding
  // the action. Whatever refreshes the item at that moment has then run, without a menu really
  // opening.
  QAction* item = app.ShapeRebuildAction();
  for (QObject* owner : item->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) emit menu->aboutToShow();
  }
  return item->isEnabled();
}

// An unreadable or absent file gives an empty array, so comparing with a non-empty expected text
// fails in that case too.
QByteArray Contents(const Path& path) {
  QFile file(QFile::decodeName(path.c_str()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which surround every test
// and every data row, and the slots ending in _data, which fill the table for the slot of the same
// name.
class ShapeRebuildDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }
  // Runs even when a check has ended the test early, so a message box left open does not reach the
  // next one.
  void cleanup() {
    for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  }

  void offeredOnceARunHasEnded();
  void eachMethodRebuildsOrSaysWhyNot_data();
  void eachMethodRebuildsOrSaysWhyNot();
  void aStoppedRunRebuildsNothing();
  void aNewerRebuildOrClosingWinsOverOneUnderWay();
  void savedPictureReadsBackAsShown_data();
  void savedPictureReadsBackAsShown();
  void failedSavesSayWhyAndKeepTheOldFile();

 private:
  // Opens the ring, runs `method` to its end and opens the dialog.
  std::unique_ptr<CSkeletonApp> RunAndRebuild(int method);

  std::unique_ptr<QTemporaryDir> dir_;
};

// Returns null as soon as a step fails, because QVERIFY can only be used in a function returning
// void; callers must check the result before using it. On success the run has ended and the dialog
// is no longer busy, so its picture or explanation can be read at once.
std::unique_ptr<CSkeletonApp> ShapeRebuildDialogTest::RunAndRebuild(int method) {
  auto app = StartProgram();
  if (!app) return nullptr;
  app->OnCommand(CommandOf(method));
  app->OpenFile(WritePicture(*dir_, QStringLiteral("ring.bmp"), kRingPicture));
  app->WaitForLoad();
  RunControl& run = app->MainFrame()->Run();
  // The first step starts the run, which then computes up to its first pause.
  app->OnStep();
  // Fast forward runs to the end of a stage: the medial axis has three.
  for (int stage = 0; stage < 4 && run.RunInProgress(); ++stage) {
    // Fast forward is asked for only once the worker is at a pause. The end of the run is accepted
    // too: a run that finishes never pauses again, and waiting for a pause alone would time out.
    if (!QTest::qWaitFor([&run] { return !run.RunInProgress() || !run.StepInProgress(); })) return nullptr;
    app->OnFastForward();
  }
  // The last fast forward returns before the worker has finished, so the end is waited for
  // separately.
  if (!QTest::qWaitFor([&run] { return !run.RunInProgress(); })) return nullptr;
  app->OnShapeRebuild();
  CShapeRebuildDialog* dialog = app->ShapeRebuildDialog();
  // The dialog is null when the command was refused. Otherwise the rebuild works on another
  // thread, and this wait runs the event loop until its result is in.
  if (dialog == nullptr || !QTest::qWaitFor([dialog] { return !dialog->Busy(); })) return nullptr;
  return app;
}

void ShapeRebuildDialogTest::offeredOnceARunHasEnded() {
  const auto app = StartProgram();
  QVERIFY(app);
  QVERIFY(!Offered(*app));  // no picture
  // The command is called directly, past the disabled menu item, to check that the handler itself
  // refuses and says why.
  app->OnShapeRebuild();
  QVERIFY(app->ShapeRebuildDialog() == nullptr);
  QCOMPARE(app->MainFrame()->StatusText(), QStringLiteral("Ejecute un método hasta el final para reconstruir la forma."));

  app->OnCommand(ID_METHOD_EXTRA_BASE + METHOD_MORPHOLOGICAL);
  app->OpenFile(WritePicture(*dir_, QStringLiteral("ring.bmp"), kRingPicture));
  app->WaitForLoad();
  QVERIFY(!Offered(*app));  // loaded, not run
  RunControl& run = app->MainFrame()->Run();
  app->OnStep();
  QVERIFY(QTest::qWaitFor([&run] { return run.RunInProgress() && !run.StepInProgress(); }));
  QVERIFY(!Offered(*app));  // paused mid-run
  // Same check for a paused run: the handler must refuse although a picture is loaded and partly
  // processed.
  app->OnShapeRebuild();
  QVERIFY(app->ShapeRebuildDialog() == nullptr);
  app->OnFastForward();
  QTRY_VERIFY(!run.RunInProgress());
  QVERIFY(Offered(*app));
  app->ShapeRebuildAction()->trigger();
  QVERIFY(app->ShapeRebuildDialog() != nullptr);
  QVERIFY(app->ShapeRebuildDialog()->isVisible());
  // Rebuilt on a thread of its own: the window says so until it is done.
  QSignalSpy shown(app->ShapeRebuildDialog(), &CShapeRebuildDialog::RebuildShown);
  // The rebuild may already be done, and then no further signal would come and the wait would time
  // out. The spy is created before this test so that a signal arriving after it is not missed.
  if (app->ShapeRebuildDialog()->Busy()) {
    QCOMPARE(app->ShapeRebuildDialog()->Explanation(), QStringLiteral("Reconstruyendo la forma..."));
    QVERIFY(shown.wait());
  }
  QVERIFY(app->ShapeRebuildDialog()->HasPicture());
  // The share shows in the window's status line too.
  QCOMPARE(app->MainFrame()->StatusText(), app->ShapeRebuildDialog()->ShareText());

  for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  app->OnRestart();
  QVERIFY(!Offered(*app));  // the run is gone
}

void ShapeRebuildDialogTest::eachMethodRebuildsOrSaysWhyNot_data() {
  QTest::addColumn<int>("method");
  // One row for each entry of the method table, so a method added there is tested without touching
  // this function.
  for (const MethodInfo& method : Methods()) QTest::newRow(method.batchName) << method.id;
}

// The picture's colours against the input: black only on the object, red
// only on object pixels not recovered, and their counts in the share.
void ShapeRebuildDialogTest::eachMethodRebuildsOrSaysWhyNot() {
  QFETCH(int, method);
  // The id comes from Methods() itself, so the lookup is expected to find it and is dereferenced
  // without a check.
  const MethodInfo& info = *FindMethod(method);
  const auto app = RunAndRebuild(method);
  QVERIFY(app);
  CShapeRebuildDialog* dialog = app->ShapeRebuildDialog();
  QVERIFY(dialog);
  // A thinning offers nothing to compare with the input, so its row ends inside this branch.
  if (info.kind == MethodKind::Thinning) {
    QVERIFY(!dialog->HasPicture());
    QVERIFY(!dialog->SaveButton()->isEnabled());
    QVERIFY(dialog->Explanation().contains(QCoreApplication::translate("Methods", info.fullName)));
    QVERIFY(dialog->Explanation().contains(QStringLiteral("no basta para reconstruir")));
    QVERIFY(dialog->ShareText().isEmpty());
    return;
  }
  QVERIFY(dialog->HasPicture());
  QVERIFY(dialog->SaveButton()->isEnabled());
  // Built from the same drawing RunAndRebuild wrote to the file, so cell [r][c] corresponds to
  // pixel x = c, y = r.
  const GridPtr input = Grid(kRingPicture);
  const QImage picture = dialog->Picture().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(picture.size(), QSize(input->cols, input->rows));
  std::int64_t object = 0, black = 0, red = 0;
  for (std::int32_t r = 0; r < input->rows; ++r) {
    for (std::int32_t c = 0; c < input->cols; ++c) {
      const QRgb colour = picture.pixel(c, r);
      const bool isObject = (*input)[r][c] == PIXEL_OBJECT;
      object += isObject ? 1 : 0;
      if (!isObject) {
        QCOMPARE(colour, kBackgroundWhite);
        continue;
      }
      // With only these two colours allowed on the object, black + red equals object, and red = 0
      // means that everything was recovered.
      QVERIFY(colour == kRebuiltBlack || colour == kMissingRed);
      black += colour == kRebuiltBlack ? 1 : 0;
      red += colour == kMissingRed ? 1 : 0;
    }
  }
  // Only the morphological skeleton must leave no red; a medial axis may miss pixels, so it need
  // only recover some.
  if (info.kind == MethodKind::Morphological) QCOMPARE(red, std::int64_t{0});
  QVERIFY(black > 0);
  QCOMPARE(dialog->Rebuild()->objectPixels, object);
  QCOMPARE(dialog->Rebuild()->recovered, black);
  // The dialog's own counts must agree with those taken from the picture: 20 black pixels out of
  // 24 must read "Recuperado: 20 de 24 píxeles del objeto". What follows that text is not checked.
  QVERIFY(dialog->ShareText().startsWith(QStringLiteral("Recuperado: %1 de %2 píxeles del objeto").arg(black).arg(object)));
}

void ShapeRebuildDialogTest::aStoppedRunRebuildsNothing() {
  const auto app = StartProgram();
  QVERIFY(app);
  app->OnCommand(ID_METHOD_AXIS_EUCLIDEAN);
  app->OpenFile(WritePicture(*dir_, QStringLiteral("ring.bmp"), kRingPicture));
  app->WaitForLoad();
  RunControl& run = app->MainFrame()->Run();
  app->OnStep();
  QVERIFY(QTest::qWaitFor([&run] { return run.RunInProgress() && !run.StepInProgress(); }));
  app->OnStop();
  QTRY_VERIFY(!run.RunInProgress());
  // Unlike a paused run, a stopped one does enable the item; the dialog opens, but with an
  // explanation in place of a picture.
  QVERIFY(Offered(*app));
  app->OnShapeRebuild();
  CShapeRebuildDialog* dialog = app->ShapeRebuildDialog();
  QVERIFY(dialog);
  QVERIFY(!dialog->HasPicture());
  QVERIFY(dialog->Explanation().contains(QStringLiteral("se detuvo")));
  QVERIFY(!dialog->SaveButton()->isEnabled());
}

void ShapeRebuildDialogTest::aNewerRebuildOrClosingWinsOverOneUnderWay() {
  // A square filling the picture, and a skeleton of its centre alone.
  const std::int32_t side = 1200;
  // The size, 1200 x 1200 or 1,440,000 cells, gives the rebuild enough work to be still under way
  // when the next lines run.
  GridPtr square = CreateGrid(side, side);
  GridPtr centre = CreateGrid(side, side);
  QVERIFY(square && centre);
  std::vector<std::uint8_t> cells(std::size_t(side) * side, PIXEL_OBJECT);
  GridFromBuffer(square.get(), cells.data());
  std::fill(cells.begin(), cells.end(), PIXEL_BACKGROUND);
  // Row-major index of the middle cell: 600 * 1200 + 600 = 720600. Widening to size_t comes before
  // the multiplication.
  cells[std::size_t(side / 2) * side + side / 2] = PIXEL_OBJECT;
  GridFromBuffer(centre.get(), cells.data());
  {
    CShapeRebuildDialog closed(nullptr);
    closed.ShowRebuild(METHOD_AXIS_EUCLIDEAN, *square, *centre, false);
    QVERIFY(closed.Busy());
  }  // closed while it rebuilds: it waits, and nothing arrives afterwards
  // Delivers whatever is still queued, so a late result meant for the destroyed dialog would show
  // up here.
  QCoreApplication::processEvents();

  CShapeRebuildDialog dialog(nullptr);
  QSignalSpy shown(&dialog, &CShapeRebuildDialog::RebuildShown);
  dialog.ShowRebuild(METHOD_AXIS_EUCLIDEAN, *square, *centre, false);
  const GridPtr ring = Grid(kRingPicture);
  // Asked for while the large rebuild is under way, and with no events processed in between, so
  // this one has to replace it. The ring serves as its own skeleton, which must recover every
  // object pixel.
  dialog.ShowRebuild(METHOD_MORPHOLOGICAL, *ring, *ring, false);
  QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.Busy(); }));
  // One more round of events after the dialog is idle, so that a late signal from the replaced
  // rebuild would be counted below.
  QCoreApplication::processEvents();
  QCOMPARE(shown.count(), 1);
  QCOMPARE(dialog.Picture().size(), QSize(ring->cols, ring->rows));
  QCOMPARE(dialog.Rebuild()->recovered, dialog.Rebuild()->objectPixels);
}

void ShapeRebuildDialogTest::savedPictureReadsBackAsShown_data() {
  QTest::addColumn<int>("method");
  QTest::addColumn<QString>("name");
  // The casts make the streamed type match the int column, which Qt Test checks. The other row's
  // upper-case extension shows that the format is chosen regardless of case.
  QTest::newRow("morphological, BMP") << int(METHOD_MORPHOLOGICAL) << QStringLiteral("rebuilt.bmp");
  QTest::newRow("chessboard axis, PNG") << int(METHOD_AXIS_CHESSBOARD) << QStringLiteral("rebuilt.PNG");
}

void ShapeRebuildDialogTest::savedPictureReadsBackAsShown() {
  QFETCH(int, method);
  QFETCH(QString, name);
  const auto app = RunAndRebuild(method);
  QVERIFY(app);
  const Path target = PathIn(*dir_, name);
  ScriptedFileChooser chooser{{target}, {}};
  app->SetSaveChooser(chooser.Bind());
  CShapeRebuildDialog* dialog = app->ShapeRebuildDialog();
  QVERIFY(dialog);
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  // The proposed name comes from the opened picture, ring.bmp, and its folder. The chooser answers
  // with another name, so the row decides the format written.
  QCOMPARE(chooser.presets[0], PathIn(*dir_, QStringLiteral("ring-reconstruccion.bmp")));
  QCOMPARE(dialog->SaveMessage(), QStringLiteral("Forma reconstruida guardada en %1.").arg(name));
  const QImage saved = QImage(QFile::decodeName(target.c_str())).convertToFormat(QImage::Format_RGB32);
  // Both sides are converted because a loaded file may use another pixel format than the dialog's
  // picture, and images of different formats can compare unequal.
  QCOMPARE(saved, dialog->Picture().convertToFormat(QImage::Format_RGB32));
}

void ShapeRebuildDialogTest::failedSavesSayWhyAndKeepTheOldFile() {
  const auto app = RunAndRebuild(METHOD_AXIS_CITYBLOCK);
  QVERIFY(app);
  CShapeRebuildDialog* dialog = app->ShapeRebuildDialog();
  QVERIFY(dialog);
  // The block below closes the file before the save, so its bytes are on disk when Contents reads
  // them.
  const Path kept = PathIn(*dir_, QStringLiteral("kept.gif"));
  {
    QFile file(QFile::decodeName(kept.c_str()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an older picture");
  }
  const Path nowhere = PathIn(*dir_, QStringLiteral("no-such-folder/rebuilt.bmp"));
  // The answers are used in order, one per click: first a name with a refused extension, then a
  // path in a folder that does not exist.
  ScriptedFileChooser chooser{{kept, nowhere}, {}};
  app->SetSaveChooser(chooser.Bind());
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  QCOMPARE(dialog->SaveMessage(),
           QStringLiteral("No se ha guardado kept.gif: el nombre debe acabar en .bmp o en .png."));
  QCOMPARE(Contents(kept), QByteArray("an older picture"));
  QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
  QCOMPARE(dialog->SaveMessage(), QStringLiteral("No se ha podido guardar la forma reconstruida en rebuilt.bmp."));
  QVERIFY(!std::filesystem::exists(nowhere));
  // The share is still there under the message.
  QVERIFY(dialog->ShareText().startsWith(QStringLiteral("Recuperado: ")));
}

// Supplies main with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ShapeRebuildDialogTest)
#include "shape_rebuild_dialog_test.moc"
