// Saving the image as shown: "Guardar imagen como..." writes the working image
// with the display palette as BMP or PNG, read back identically; refused with
// no image or while a step is computed; a failed write keeps the old file.
#include <sys/resource.h>

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell_fixtures.h"
#include "core/image_store.h"
#include "grid_picture.h"
#include "run/run_control.h"
#include "shell/main_frame.h"
#include "imageio/picture_writer.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Path = std::filesystem::path;
using Pic = std::vector<std::string>;

const Pic kSquare3{".....", ".###.", ".###.", ".###.", "....."};

Path WritePicture(const QTemporaryDir& dir, const QString& name, const Pic& picture) {
  const GridPtr grid = Grid(picture);
  std::vector<std::uint8_t> pixels(std::size_t(grid->rows) * std::size_t(grid->cols));
  GridToBuffer(grid.get(), pixels.data());
  return WriteGreyBmp(dir, name, grid->cols, grid->rows, pixels);
}

QByteArray Contents(const Path& path) {
  QFile file(QFile::decodeName(path.c_str()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteContents(const Path& path, const QByteArray& bytes) {
  QFile file(QFile::decodeName(path.c_str()));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every name in the folder, hidden ones too, in order.
QStringList FilesIn(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList Sorted(QStringList names) {
  names.sort();
  return names;
}

QRgb Colour(const Palette& palette, std::uint8_t index) {
  const std::uint8_t* bgr = &palette[4 * std::size_t(index)];
  return qRgb(bgr[2], bgr[1], bgr[0]);
}

// The file holds exactly what the view shows: a BMP read back by the
// program's own reader has the same bytes and colour table; a PNG has the
// same colour at every pixel.
void ExpectSavedAsShown(const Path& saved, PictureFormat format, ImageDocument& document) {
  const auto working = document.WorkingImage();
  const auto palette = document.DisplayPalette();
  QVERIFY(working && palette);
  if (format == PictureFormat::Bmp) {
    ImageStore store;
    QVERIFY(LoadBmpFile(saved, store));
    QCOMPARE(store.Width(), document.Width());
    QCOMPARE(store.Height(), document.Height());
    QVERIFY(store.pixels == *working);
    QVERIFY(store.palette == *palette);
    return;
  }
  const QImage png(QFile::decodeName(saved.c_str()), "PNG");
  QCOMPARE(png.size(), QSize(document.Width(), document.Height()));
  for (int y = 0; y < png.height(); ++y) {
    for (int x = 0; x < png.width(); ++x) {
      const std::uint8_t value = (*working)[std::size_t(y) * std::size_t(png.width()) + std::size_t(x)];
      QCOMPARE(png.pixel(x, y), Colour(*palette, value));
    }
  }
}

// Lets the worker run until it waits at its next pause.
bool Paused(RunControl& run) {
  return QTest::qWaitFor([&run] { return run.RunInProgress() && !run.StepInProgress(); });
}

}  // namespace

class SaveImageTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case in a folder of its own, so that it sees only its own files.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void savedImageReadsBackAsShown_data();
  void savedImageReadsBackAsShown();
  void savingRefusedWithoutAnImageOrWhileAStepIsComputed();
  void otherExtensionsAreRefused();
  void failedWriteLeavesTheOldFileWhole();
  void replacingKeepsPermissionsAndNeverFollowsALink();
  void saveDialogAsksBeforeReplacing();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void SaveImageTest::savedImageReadsBackAsShown_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("method");
  QTest::addColumn<int>("steps");  // Steps after the one that starts the run; -1: run to the end
  QTest::addColumn<bool>("red");   // marks show in the image
  QTest::addColumn<bool>("grey");  // the distance map's grey palette is shown
  const int thinning = ID_METHOD_STENTIFORD;
  const int axis = ID_METHOD_AXIS_CITYBLOCK;
  QTest::newRow("BMP, thresholded") << "shown.bmp" << thinning << 0 << false << false;
  QTest::newRow("PNG, thresholded") << "shown.png" << thinning << 0 << false << false;
  QTest::newRow("BMP, marks of the first pass") << "marks.bmp" << thinning << 1 << true << false;
  QTest::newRow("PNG, marks of the first pass, upper case") << "marks.PNG" << thinning << 1 << true << false;
  // The border, then two pixels of the distance map.
  QTest::newRow("BMP, the grey distance map") << "map.bmp" << axis << 3 << false << true;
  QTest::newRow("PNG, the grey distance map") << "map.png" << axis << 3 << false << true;
  QTest::newRow("BMP, the skeleton at the end") << "end.bmp" << thinning << -1 << false << false;
  QTest::newRow("PNG, the skeleton at the end") << "end.png" << thinning << -1 << false << false;
}

void SaveImageTest::savedImageReadsBackAsShown() {
  QFETCH(QString, name);
  QFETCH(int, method);
  QFETCH(int, steps);
  QFETCH(bool, red);
  QFETCH(bool, grey);
  const auto app = StartProgram();
  QVERIFY(app);
  app->OnCommand(method);
  app->OpenFile(WritePicture(*dir_, QStringLiteral("square.bmp"), kSquare3));
  app->WaitForLoad();
  RunControl& run = app->MainFrame()->Run();
  if (steps != 0) {
    app->OnStep();
    QVERIFY(Paused(run));
  }
  for (int step = 0; step < steps; ++step) {
    app->OnStep();
    QVERIFY(Paused(run));
  }
  if (steps < 0) {
    app->OnFastForward();
    QTRY_VERIFY(!run.RunInProgress());
  }
  const Path target = PathIn(*dir_, name);
  QVERIFY(WriteContents(target, "an older picture"));
  ScriptedFileChooser chooser{{target}, {}};
  app->SetSaveChooser(chooser.Bind());

  QTest::keySequence(app->MainFrame(), QKeySequence(Qt::CTRL | Qt::Key_G));
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  QCOMPARE(app->MainFrame()->StatusText(), QStringLiteral("Imagen guardada en %1.").arg(name));
  ImageDocument& document = app->MainFrame()->Document();
  ExpectSavedAsShown(target, *PictureFormatOf(target), document);
  const auto working = document.WorkingImage();
  QCOMPARE(std::count(working->begin(), working->end(), PIXEL_MARKED) > 0, red);
  QCOMPARE(Colour(*document.DisplayPalette(), 128) == qRgb(128, 128, 128), grey);
  QCOMPARE(FilesIn(*dir_), Sorted({QStringLiteral("square.bmp"), name}));
  if (steps < 0) {
    for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  }
}

void SaveImageTest::savingRefusedWithoutAnImageOrWhileAStepIsComputed() {
  const auto app = StartProgram();
  QVERIFY(app);
  const Path target = PathIn(*dir_, QStringLiteral("kept.bmp"));
  QVERIFY(WriteContents(target, "an older picture"));
  ScriptedFileChooser chooser{{target, target}, {}};
  app->SetSaveChooser(chooser.Bind());
  app->OnCommand(ID_SAVE_IMAGE_AS);  // no image yet
  QVERIFY(chooser.presets.empty());

  // Stentiford waits for the window to show each pass's template, so the
  // pass asked for below stays in progress until events are processed.
  app->OpenFile(WritePicture(*dir_, QStringLiteral("square.bmp"), kSquare3));
  app->WaitForLoad();
  RunControl& run = app->MainFrame()->Run();
  app->OnStep();
  QVERIFY(Paused(run));
  app->OnStep();
  QVERIFY(run.StepInProgress());
  const QString status = app->MainFrame()->StatusText();
  app->OnCommand(ID_SAVE_IMAGE_AS);
  QVERIFY(chooser.presets.empty());
  QCOMPARE(app->MainFrame()->StatusText(), status);
  QCOMPARE(Contents(target), QByteArray("an older picture"));

  // Paused again: the image is settled and can be saved.
  QVERIFY(Paused(run));
  app->OnCommand(ID_SAVE_IMAGE_AS);
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  ExpectSavedAsShown(target, PictureFormat::Bmp, app->MainFrame()->Document());
}

void SaveImageTest::otherExtensionsAreRefused() {
  const auto app = StartProgram();
  QVERIFY(app);
  app->OpenFile(WritePicture(*dir_, QStringLiteral("square.bmp"), kSquare3));
  app->WaitForLoad();
  const Path target = PathIn(*dir_, QStringLiteral("photo.jpg"));
  QVERIFY(WriteContents(target, "a photograph"));
  ScriptedFileChooser chooser{{target}, {}};
  app->SetSaveChooser(chooser.Bind());
  app->OnCommand(ID_SAVE_IMAGE_AS);
  QCOMPARE(app->MainFrame()->StatusText(),
           QStringLiteral("No se ha guardado photo.jpg: el nombre debe acabar en .bmp o en .png."));
  QCOMPARE(Contents(target), QByteArray("a photograph"));
}

// A file-size limit makes the write fail part-way, as a full disk would.
void SaveImageTest::failedWriteLeavesTheOldFileWhole() {
  const auto app = StartProgram();
  QVERIFY(app);
  std::vector<std::uint8_t> pixels(100 * 100, 0);
  app->OpenFile(WriteGreyBmp(*dir_, QStringLiteral("large.bmp"), 100, 100, pixels));
  app->WaitForLoad();
  QVERIFY(app->MainFrame()->Document().HasImage());
  for (const QString& name : {QStringLiteral("old.bmp"), QStringLiteral("old.png")}) {
    const Path target = PathIn(*dir_, name);
    QVERIFY(WriteContents(target, "an older picture"));
    ScriptedFileChooser chooser{{target}, {}};
    app->SetSaveChooser(chooser.Bind());

    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    app->OnCommand(ID_SAVE_IMAGE_AS);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(app->MainFrame()->StatusText(),
             QStringLiteral("No se ha podido guardar la imagen en %1.").arg(name));
    QCOMPARE(Contents(target), QByteArray("an older picture"));
  }
  QCOMPARE(FilesIn(*dir_), QStringList({QStringLiteral("large.bmp"), QStringLiteral("old.bmp"),
                                       QStringLiteral("old.png")}));
}

void SaveImageTest::replacingKeepsPermissionsAndNeverFollowsALink() {
  const std::uint8_t pixels[] = {0, 255, 50, 0};
  Palette palette{};
  palette[4 * 50 + 2] = 255;
  namespace fs = std::filesystem;
  const Path kept = PathIn(*dir_, QStringLiteral("kept.bmp"));
  QVERIFY(WriteContents(kept, "old"));
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  QVERIFY(WritePictureFile(pixels, palette, 2, 2, PictureFormat::Bmp, kept));
  QCOMPARE(fs::status(kept).permissions() & fs::perms::all,
           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The link itself is replaced; the file it pointed to is untouched.
  const Path elsewhere = PathIn(*dir_, QStringLiteral("elsewhere.png"));
  const Path link = PathIn(*dir_, QStringLiteral("link.png"));
  QVERIFY(WriteContents(elsewhere, "not to be touched"));
  fs::create_symlink(elsewhere, link);
  QVERIFY(WritePictureFile(pixels, palette, 2, 2, PictureFormat::Png, link));
  QVERIFY(!fs::is_symlink(link));
  QCOMPARE(QImage(QFile::decodeName(link.c_str())).pixel(0, 1), qRgb(255, 0, 0));
  QCOMPARE(Contents(elsewhere), QByteArray("not to be touched"));

  // A folder in the way: nothing is written and nothing is left beside it.
  const Path folder = PathIn(*dir_, QStringLiteral("folder.bmp"));
  QVERIFY(fs::create_directory(folder));
  QVERIFY(!WritePictureFile(pixels, palette, 2, 2, PictureFormat::Bmp, folder));
  QVERIFY(fs::is_directory(folder));
  QCOMPARE(FilesIn(*dir_), QStringList({QStringLiteral("elsewhere.png"), QStringLiteral("folder.bmp"),
                                       QStringLiteral("kept.bmp"), QStringLiteral("link.png")}));
}

// Qt's own dialog asks; answering "No" keeps the dialog open and the file.
void SaveImageTest::saveDialogAsksBeforeReplacing() {
  const Path existing = PathIn(*dir_, QStringLiteral("result.png"));
  QVERIFY(WriteContents(existing, "old"));
  const auto dialog = CSkeletonApp::MakeSaveDialog(nullptr, existing);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Guardar imagen como..."));
  QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Imagen PNG (*.png)"));
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

  QString question;
  QTimer::singleShot(0, [&question] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    question = box->text();
    box->button(QMessageBox::No)->click();
  });
  QMetaObject::invokeMethod(dialog.get(), "accept");
  QVERIFY(question.contains(QStringLiteral("result.png")));
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->result(), int(QDialog::Rejected));
  QCOMPARE(Contents(existing), QByteArray("old"));
}

QTEST_MAIN(SaveImageTest)
#include "save_image_test.moc"
