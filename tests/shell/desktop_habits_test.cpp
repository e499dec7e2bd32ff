// What a desktop program is expected to do: open a PNG through the window,
// open the file named on the command line or dropped on the window, step the
// zoom with Ctrl+wheel, and remember the folder, size, method and zoom.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>
#include <filesystem>

#include "run/run_events.h"
#include "shell_fixtures.h"
#include "imageio/picture_reader.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Path = std::filesystem::path;

// Drives the whole program the way a desktop would: through the open dialog, the command line,
// drag and drop, Ctrl+wheel, and a session that is closed and started again. The helpers write
// tiny pictures into a temporary folder and build the drag and wheel events; the tests then
// compare the window's status text, document, zoom and menu ticks. Loads finish in their own time,
// so WaitForLoad has to come between asking for a file and reading the result.
Path PathOf(const QString& name) { return QFile::encodeName(name).toStdString(); }

// A 3 x 3 black square inside a white border: big enough for a run that
// pauses between its passes.
Path WriteSquare(const QTemporaryDir& dir, const QString& name) {
  // All 25 pixels start white; the loops then blacken rows and columns 1 to 3, that is indices
  // 6-8, 11-13 and 16-18, which leaves a white border one pixel wide.
  std::vector<std::uint8_t> pixels(25, 255);
  for (int row = 1; row <= 3; ++row) {
    for (int col = 1; col <= 3; ++col) pixels[std::size_t(row * 5 + col)] = 0;
  }
  return WriteGreyBmp(dir, name, 5, 5, pixels);
}


// CheckedZoomItems looks only at these commands and reports them in this order, so a zoom level
// added to the menu has to be added here as well.
constexpr std::array kZoomItems{ID_ZOOM_25,  ID_ZOOM_50,  ID_ZOOM_100, ID_ZOOM_200,
                                ID_ZOOM_400, ID_ZOOM_600, ID_ZOOM_800};

// A 3 x 2 colour PNG: black, light grey, transparent; red, white, dark blue.
// At threshold 1 only black becomes object (0); every other colour's grey
// level is 1 or more, and transparency counts as white.
Path WriteColourPng(const QTemporaryDir& dir, const QString& name) {
  // The format needs an alpha channel, or the transparent pixel below could not be stored.
  QImage image(3, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(200, 200, 200));
  // The colour under the full transparency is black on purpose: a reader that ignored alpha would
  // turn this pixel into object (0) and miss the expected 255.
  image.setPixel(2, 0, qRgba(0, 0, 0, 0));
  image.setPixel(0, 1, qRgb(255, 0, 0));
  image.setPixel(1, 1, qRgb(255, 255, 255));
  image.setPixel(2, 1, qRgb(0, 0, 40));
  const Path path = PathIn(dir, name);
  // An empty path tells the caller that the PNG was not written, so a test can stop before it
  // blames the program for a missing picture.
  return image.save(QFile::decodeName(path.c_str()), "PNG") ? path : Path();
}
// One value per pixel, top row first and without row padding. The third value is the transparent
// pixel and the last the dark blue one.
const std::vector<std::uint8_t> kColourPngThresholded{0, 255, 255, 255, 255, 255};

// Returns every ticked item instead of the first, so comparing with a one-element list also fails
// when no item or two items are ticked.
QList<int> CheckedZoomItems(const CSkeletonApp& app) {
  QList<int> checked;
  for (const int command : kZoomItems) {
    if (app.MenuAction(command)->isChecked()) checked << command;
  }
  return checked;
}

enum class Drag { kEnter, kMove, kDrop };

// Sends a drag of `urls` to the window as the desktop would; true when the
// window took it.
bool SendDrag(CMainFrame& frame, const QList<QUrl>& urls, Drag kind) {
  // The events keep only a pointer to this data. That is enough because sendEvent delivers before
  // it returns, while `data` is still alive.
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = frame.rect().center();
  if (kind == Drag::kDrop) {
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    return drop.isAccepted();
  }
  if (kind == Drag::kMove) {
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
    return move.isAccepted();
  }
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame, &enter);
  return enter.isAccepted();
}

// `angle` is in eighths of a degree, 120 for one notch, and positive values zoom in. The pixel
// delta stays null, so the angle is all the view has to go by. The event goes to the viewport,
// where a real wheel event over the picture arrives.
void SendCtrlWheel(CImageView& view, int angle) {
  const QPointF at(5, 5);
  QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
}

}  // namespace

class DesktopHabitsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before every test function and every data row. Replacing the pointer deletes
  // the previous folder with its files, so no row sees what another one wrote.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void pngOpensThroughTheWindow();
  void fileNamedAtStartOpens_data();
  void fileNamedAtStartOpens();
  void droppedFileOpensWhereOpenWould_data();
  void droppedFileOpensWhereOpenWould();
  void ctrlWheelStepsThroughTheMenusZoomLevels();
  void settingsRestoredInTheNextSession();
  void unusableSettingsAreIgnored();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void DesktopHabitsTest::pngOpensThroughTheWindow() {
  const auto app = StartProgram();
  QVERIFY(app);
  const Path png = WriteColourPng(*dir_, QStringLiteral("colours.png"));
  QVERIFY(!png.empty());
  // The scripted chooser answers in place of the modal file dialog, which would otherwise wait for
  // a user. It has to be installed before the open command is sent.
  ScriptedFileChooser chooser{{png}, {}};
  app->SetFileChooser(chooser.Bind());
  app->OnCommand(ID_OPEN_BMP);
  app->WaitForLoad();

  CMainFrame& frame = *app->MainFrame();
  QCOMPARE(frame.StatusText(), kPictureLoadedText);
  QCOMPARE(app->FileName(), png);
  QCOMPARE(frame.Document().Width(), 3);
  QCOMPARE(frame.Document().Height(), 2);
  // Equality here shows that the colours were converted to grey and thresholded at 1 as part of
  // the load, with no further command.
  QCOMPARE(*frame.Document().WorkingImage(), kColourPngThresholded);
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{true, true, false, false, false}));

  // And a run starts on it as on any BMP.
  app->OnStep();
  QTRY_VERIFY(RunEvents::Iniciado(frame.Run()).IsSet());
}

void DesktopHabitsTest::fileNamedAtStartOpens_data() {
  QTest::addColumn<QStringList>("arguments");  // "DIR/" stands for the test's folder
  QTest::addColumn<bool>("loaded");
  QTest::newRow("an 8-bit BMP") << QStringList{QStringLiteral("DIR/row.bmp")} << true;
  QTest::newRow("a PNG") << QStringList{QStringLiteral("DIR/colours.png")} << true;
  QTest::newRow("a name relative to the working folder") << QStringList{QStringLiteral("row.bmp")} << true;
  // The second name does not exist, so a program that went on to open it would end with a failed
  // load.
  QTest::newRow("only the first of two") << QStringList{QStringLiteral("DIR/row.bmp"), QStringLiteral("DIR/none")}
                                         << true;
  QTest::newRow("a file that does not exist") << QStringList{QStringLiteral("DIR/missing.png")} << false;
  QTest::newRow("a folder") << QStringList{QStringLiteral("DIR/")} << false;
  QTest::newRow("no argument") << QStringList{} << false;
}

void DesktopHabitsTest::fileNamedAtStartOpens() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, loaded);
  QVERIFY(!WriteGreyRow(*dir_, QStringLiteral("row.bmp"), {0, 200, 0}).empty());
  QVERIFY(!WriteColourPng(*dir_, QStringLiteral("colours.png")).empty());
  // The working folder belongs to the whole process. It is moved for the row with the relative
  // name and put back before the comparisons, since a failed comparison leaves the function at
  // once.
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_->path()));
  for (QString& argument : arguments) argument.replace(QStringLiteral("DIR/"), dir_->path() + u'/');

  // Worked out while the temporary folder is current: "row.bmp" becomes that folder's row.bmp
  // here, and would become another path after the folder is restored.
  const Path expected = arguments.isEmpty() ? Path() : std::filesystem::absolute(PathOf(arguments.constFirst()));
  const auto app = StartProgram();
  QVERIFY(app);
  app->OpenCommandLineFile(arguments);
  app->WaitForLoad();
  QVERIFY(QDir::setCurrent(before));

  CMainFrame& frame = *app->MainFrame();
  QCOMPARE(frame.Document().HasImage(), loaded);
  if (arguments.isEmpty()) {
    QCOMPARE(frame.StatusText(), kIdleText);
    QVERIFY(app->FileName().empty());
    return;
  }
  // Rows that fail to load get here too: the program keeps the absolute name it was asked to open
  // even when nothing could be read from it.
  QCOMPARE(app->FileName(), expected);
  QVERIFY(expected.string().starts_with(dir_->path().toStdString()));
  if (loaded) {
    const bool converted = arguments.constFirst().endsWith(QStringLiteral(".png"));
    QCOMPARE(frame.StatusText(), converted ? kPictureLoadedText : kLoadedText);
  } else {
    // The reader's own words for what is wrong with the name.
    ImageStore unused;
    // The reader is asked directly for its refusal, so the test follows its wording and only
    // demands that the message reaches the status bar unchanged.
    const PictureLoad refusal = LoadPictureFile(PathOf(arguments.constFirst()), unused);
    QVERIFY(!refusal.loaded);
    QCOMPARE(frame.StatusText(), QString::fromStdString(refusal.message));
  }
}

void DesktopHabitsTest::droppedFileOpensWhereOpenWould_data() {
  QTest::addColumn<int>("state");    // what happens before the drop
  QTest::addColumn<int>("files");    // local files dragged; -1: a web address
  QTest::addColumn<bool>("opened");
  QTest::newRow("idle") << int(STATE_IDLE) << 1 << true;
  QTest::newRow("loaded") << int(STATE_LOADED) << 1 << true;
  QTest::newRow("run finished") << int(STATE_FINISHED) << 1 << true;
  QTest::newRow("run in progress: refused") << int(STATE_RUNNING) << 1 << false;
  QTest::newRow("run starting: refused") << int(STATE_START) << 1 << false;
  QTest::newRow("two files: refused") << int(STATE_IDLE) << 2 << false;
  QTest::newRow("a web address: refused") << int(STATE_IDLE) << -1 << false;
}

void DesktopHabitsTest::droppedFileOpensWhereOpenWould() {
  QFETCH(int, state);
  QFETCH(int, files);
  QFETCH(bool, opened);
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  RunControl& run = frame.Run();
  const Path first = WriteSquare(*dir_, QStringLiteral("first.bmp"));
  // Every state but idle needs a picture first, because a run has to have something to work on.
  if (state != STATE_IDLE) {
    app->OpenFile(first);
    app->WaitForLoad();
  }
  if (state == STATE_START || state == STATE_RUNNING || state == STATE_FINISHED) {
    app->OnStep();
    // Waits for a run that has begun and is paused between steps. The STATE_START row stays here;
    // the other two go on from this point.
    QTRY_VERIFY(run.RunInProgress() && !run.StepInProgress());
  }
  if (state == STATE_RUNNING) app->OnStep();  // the worker computes while the drop arrives
  if (state == STATE_FINISHED) {
    app->OnFastForward();
    QTRY_VERIFY(!run.RunInProgress());
  }

  const Path dropped = WriteColourPng(*dir_, QStringLiteral("dropped.png"));
  QList<QUrl> urls{QUrl::fromLocalFile(QFile::decodeName(dropped.c_str()))};
  if (files == 2) urls << QUrl::fromLocalFile(QFile::decodeName(first.c_str()));
  if (files < 0) urls = {QUrl(QStringLiteral("https://example.org/dropped.png"))};
  // Empty in the idle rows and first.bmp in the others; a refused drop must leave exactly this
  // name in place.
  const Path before = app->FileName();

  // The order is that of a real drag. Qt passes moves and the drop on to the widget that accepted
  // the enter event, so the enter has to be sent first.
  QCOMPARE(SendDrag(frame, urls, Drag::kEnter), opened);
  QCOMPARE(SendDrag(frame, urls, Drag::kMove), opened);
  QCOMPARE(SendDrag(frame, urls, Drag::kDrop), opened);
  app->WaitForLoad();
  QCOMPARE(app->FileName(), opened ? dropped : before);
  if (opened) {
    QCOMPARE(frame.StatusText(), kPictureLoadedText);
    QCOMPARE(*frame.Document().WorkingImage(), kColourPngThresholded);
  }
  // Some rows end with a run still under way, so open boxes are closed and the run is stopped
  // before the program is destroyed.
  for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  app->OnStop();
}

void DesktopHabitsTest::ctrlWheelStepsThroughTheMenusZoomLevels() {
  const auto app = StartProgram();
  QVERIFY(app);
  CImageView& view = app->MainFrame()->View();
  app->OpenFile(WriteGreyRow(*dir_, QStringLiteral("row.bmp"), {0, 200, 0}));
  app->WaitForLoad();
  const struct {
    int angle;
    float zoom;
    int checked;
  } turns[] = {
      {120, 2.0f, ID_ZOOM_200},  {240, 6.0f, ID_ZOOM_600}, {360, 8.0f, ID_ZOOM_800},  // stops at the top
      {-120, 6.0f, ID_ZOOM_600}, {-600, 0.25f, ID_ZOOM_25}, {-120, 0.25f, ID_ZOOM_25},
  };
  // The turns add up. From 100 %, one notch gives 200 %, two more pass 400 % and reach 600 %, and
  // three more stop at 800 %. Then one notch back gives 600 %, five go down through 400, 200, 100
  // and 50 to 25 %, and the last one changes nothing.
  for (const auto& turn : turns) {
    SendCtrlWheel(view, turn.angle);
    QCOMPARE(view.Zoom(), turn.zoom);
    QCOMPARE(CheckedZoomItems(*app), QList<int>{turn.checked});
  }
}

void DesktopHabitsTest::settingsRestoredInTheNextSession() {
  const Path picture = WriteGreyRow(*dir_, QStringLiteral("row.bmp"), {0, 200, 0});
  {
    // The block ends the first session completely, window closed and program destroyed, before the
    // second one reads the stored settings.
    const auto app = StartProgram();
    QVERIFY(app);
    app->OpenFile(picture);
    app->WaitForLoad();
    app->OnCommand(ID_METHOD_AXIS_CHESSBOARD);
    app->OnCommand(ID_ZOOM_400);
    app->MainFrame()->resize(640, 420);
    QVERIFY(app->MainFrame()->close());
  }
  // Started again, without clearing what the first session stored.
  CSkeletonApp app;
  QVERIFY(app.InitInstance());
  CMainFrame& frame = *app.MainFrame();
  QCOMPARE(frame.Run().SelectedMethod(), int(METHOD_AXIS_CHESSBOARD));
  QVERIFY(app.MenuAction(ID_METHOD_AXIS_CHESSBOARD)->isChecked());
  // Stentiford is the method chosen when nothing usable is stored, so its tick has to be gone once
  // another method is restored.
  QVERIFY(!app.MenuAction(ID_METHOD_STENTIFORD)->isChecked());
  QCOMPARE(frame.View().Zoom(), 4.0f);
  QCOMPARE(CheckedZoomItems(app), QList<int>{ID_ZOOM_400});
  QCOMPARE(frame.size(), QSize(640, 420));
  QCOMPARE(app.LastFolder(), picture.parent_path());
  // No file yet: the open dialog starts in the remembered folder.
  QVERIFY(app.FileName().empty());
  ScriptedFileChooser chooser;
  app.SetFileChooser(chooser.Bind());
  app.OnCommand(ID_OPEN_BMP);
  app.WaitForLoad();
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  // Appending an empty name leaves a trailing slash, which marks the path as a folder. Without it
  // the last part could be taken for a file name inside the parent folder.
  QCOMPARE(chooser.presets[0], picture.parent_path() / "");
  const auto dialog = CSkeletonApp::MakeOpenDialog(nullptr, chooser.presets[0]);
  QCOMPARE(dialog->directory().absolutePath(), dir_->path());
}

void DesktopHabitsTest::unusableSettingsAreIgnored() {
  QVERIFY(ClearSettings());
  {
    // Leaving the block destroys the QSettings object, which writes its values out before
    // InitInstance reads them.
    QSettings settings(QStringLiteral("Ostrelo"), QStringLiteral("Ostrelo"));
    // Each value is wrong in its own way: a method number beyond the table, a zoom the menu lacks,
    // text where a size belongs, and a folder that is not there. Start-up must still succeed, with
    // Stentiford, 100 % and no remembered folder.
    settings.setValue(QStringLiteral("method"), 99);
    settings.setValue(QStringLiteral("zoomPercent"), 33);
    settings.setValue(QStringLiteral("windowSize"), QStringLiteral("large"));
    settings.setValue(QStringLiteral("lastFolder"), QStringLiteral("/no/such/folder"));
  }
  CSkeletonApp app;
  QVERIFY(app.InitInstance());
  QCOMPARE(app.MainFrame()->Run().SelectedMethod(), int(METHOD_STENTIFORD));
  QCOMPARE(app.MainFrame()->View().Zoom(), 1.0f);
  QCOMPARE(CheckedZoomItems(app), QList<int>{ID_ZOOM_100});
  ScriptedFileChooser chooser;
  app.SetFileChooser(chooser.Bind());
  app.OnCommand(ID_OPEN_BMP);
  app.WaitForLoad();
  // The dialog was asked for once and got an empty starting path, so the missing folder was not
  // passed on.
  QCOMPARE(chooser.presets, std::vector<Path>{Path()});
}

QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
