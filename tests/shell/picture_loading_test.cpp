// Opening a picture on a thread of its own, through the real main window: it
// ends exactly as a reading on the window's thread would (document, status
// text, controls), every command but the view's own is refused until then,
// closing the window meanwhile is clean, and the threshold slider's work,
// done off the window's thread too, is what the next command sees.
#include <QImage>
#include <QSignalSpy>
#include <QSlider>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "run/run_events.h"
#include "shell_fixtures.h"
#include "core/image_document.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Path = std::filesystem::path;

// A grey ramp across `width` columns, the same on every row.
QImage Ramp(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    const int level = x * 255 / std::max(1, width - 1);
    for (int y = 0; y < height; ++y) image.setPixel(x, y, qRgb(level, level, level));
  }
  return image;
}

Path SavePicture(const QTemporaryDir& dir, const QString& name, const QImage& image) {
  const Path path = PathIn(dir, name);
  return image.save(dir.filePath(name)) ? path : Path();
}

Path WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return PathIn(dir, name);
}

// What the window shows of a document, to set one open beside another.
struct Shown {
  std::optional<std::vector<std::uint8_t>> working;
  std::optional<Palette> palette;
  std::int32_t width = 0;
  std::int32_t height = 0;
  PictureSource source = PictureSource::Bmp8File;
  bool grey = false;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(const ImageDocument& document) {
  return {document.WorkingImage(), document.DisplayPalette(), document.Width(),
          document.Height(), document.Source(),     document.UsesGreyPalette()};
}

// The same two opens done whole on the window's thread, as the open command
// did before: the document it leaves is the one the program must reach.
Shown OpenedOnTheWindowsThread(const Path& before, const Path& path) {
  CMainFrame frame;
  if (!frame.LoadFrame()) return {};
  for (const Path& file : {before, path}) {
    const bool loaded = frame.View().LoadPicture(file).loaded;
    frame.Run().SetUiState(loaded ? STATE_LOADED : STATE_LOAD_FAILED);
  }
  return ShownBy(frame.Document());
}

std::array<int, kToolbarSlotCount> SlotCommands(const CMainFrame& frame) {
  std::array<int, kToolbarSlotCount> commands{};
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) commands[static_cast<std::size_t>(slot)] = frame.SlotCommand(slot);
  return commands;
}

}  // namespace

class PictureLoadingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }

  void openEndsAsReadingOnTheWindowsThreadWould_data();
  void openEndsAsReadingOnTheWindowsThreadWould();
  void commandsAreRefusedUntilThePictureIsShown();
  void closingDuringALoadIsClean_data();
  void closingDuringALoadIsClean();
  void theSlidersThresholdIsTheOneTheNextCommandSees();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void PictureLoadingTest::openEndsAsReadingOnTheWindowsThreadWould_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("kind");
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("loaded");
  QTest::newRow("an 8-bit BMP") << "ramp.bmp" << QByteArray("bmp8") << kLoadedText << true;
  QTest::newRow("a PNG") << "ramp.png" << QByteArray("png") << kPictureLoadedText << true;
  QTest::newRow("a 24-bit BMP") << "ramp24.bmp" << QByteArray("bmp24") << kPictureLoadedText << true;
  QTest::newRow("starts like a BMP") << "not.bmp" << QByteArray("notbmp") << kLoadFailedText << false;
  QTest::newRow("a damaged PNG") << "cut.png" << QByteArray("cutpng")
                                 << QStringLiteral("La imagen está dañada o incompleta.") << false;
  QTest::newRow("no such file") << "missing.png" << QByteArray("missing")
                                << QStringLiteral("El fichero no existe.") << false;
}

void PictureLoadingTest::openEndsAsReadingOnTheWindowsThreadWould() {
  QFETCH(QString, name);
  QFETCH(QByteArray, kind);
  QFETCH(QString, status);
  QFETCH(bool, loaded);
  const Path before = WriteGreyRow(*dir_, QStringLiteral("before.bmp"), {0, 90, 0, 200});
  const QImage ramp = Ramp(70, 9);
  Path path;
  if (kind == "bmp8") {
    std::vector<std::uint8_t> levels;
    for (int y = 0; y < ramp.height(); ++y) {
      for (int x = 0; x < ramp.width(); ++x) levels.push_back(static_cast<std::uint8_t>(qRed(ramp.pixel(x, y))));
    }
    path = WriteGreyBmp(*dir_, name, ramp.width(), ramp.height(), levels);
  } else if (kind == "png" || kind == "bmp24") {
    path = SavePicture(*dir_, name, ramp);
  } else if (kind == "notbmp") {
    path = WriteNotBmp(*dir_, name);
  } else if (kind == "cutpng") {
    QFile whole(QString::fromStdString(SavePicture(*dir_, QStringLiteral("whole.png"), ramp).string()));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    path = WriteBytes(*dir_, name, whole.readAll().left(60));
  } else {
    path = PathIn(*dir_, name);
  }
  QVERIFY(!path.empty());

  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  app->OpenFile(before);
  app->WaitForLoad();
  QCOMPARE(frame.StatusText(), kLoadedText);
  QSignalSpy ended(app.get(), &CSkeletonApp::LoadEnded);

  app->OpenFile(path);
  QVERIFY(app->Loading());
  QVERIFY(frame.StatusText().startsWith(QStringLiteral("Cargando imagen...")));
  app->WaitForLoad();
  QVERIFY(!app->Loading());
  QCOMPARE(ended.count(), 1);

  QCOMPARE(frame.StatusText(), status);
  QCOMPARE(app->FileName(), path);
  QCOMPARE(ShownBy(frame.Document()), OpenedOnTheWindowsThread(before, path));
  QCOMPARE(frame.Document().Width(), loaded ? ramp.width() : 4);
  // Loaded or not, the controls are those of the loaded state.
  QCOMPARE(SlotCommands(frame), (std::array<int, kToolbarSlotCount>{ID_OPEN_BMP, ID_STEP, ID_UNBOUND, ID_UNBOUND,
                                                                    ID_UNBOUND}));
  QVERIFY(frame.ThresholdSlider()->isEnabled());
  QVERIFY(frame.AutoThresholdButton()->isEnabled());
}

void PictureLoadingTest::commandsAreRefusedUntilThePictureIsShown() {
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  const Path first = WriteGreyRow(*dir_, QStringLiteral("first.bmp"), {0, 0, 200, 0});
  const Path second = SavePicture(*dir_, QStringLiteral("second.png"), Ramp(300, 200));
  const Path third = WriteGreyRow(*dir_, QStringLiteral("third.bmp"), {0, 200});
  QVERIFY(!second.empty());
  app->OpenFile(first);
  app->WaitForLoad();
  QVERIFY(app->MenuAction(ID_METHOD_STENTIFORD)->isChecked());
  ScriptedFileChooser opens{{third}, {}};
  ScriptedFileChooser saves{{PathIn(*dir_, QStringLiteral("saved.bmp"))}, {}};
  app->SetFileChooser(opens.Bind());
  app->SetSaveChooser(saves.Bind());

  // Its end reaches the window only through the event loop, so it is
  // certainly still under way below.
  app->OpenFile(second);
  QVERIFY(app->Loading());
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{false, false, false, false, false}));
  QVERIFY(!frame.ThresholdSlider()->isEnabled());
  QVERIFY(!frame.AutoThresholdButton()->isEnabled());

  const std::initializer_list<int> refused{ID_STEP,          ID_FAST_FORWARD,      ID_STOP,
                                          ID_RESTART,       ID_STEP_BACK,         ID_OPEN_BMP,
                                          ID_SAVE_IMAGE_AS, ID_AUTO_THRESHOLD,    ID_METHOD_ZHANG_SUEN,
                                          ID_SKELETON_OVERLAY, ID_EXPORT_ANIMATION, ID_COMPARE_METHODS};
  for (const int command : refused) {
    app->MenuAction(command)->trigger();
  }
  app->OpenFile(third);  // as a dropped file or a name given at start
  QVERIFY(app->Loading());
  QVERIFY(opens.presets.empty());
  QVERIFY(saves.presets.empty());
  QVERIFY(!RunEvents::Iniciado(frame.Run()).IsSet());
  QCOMPARE(frame.Run().SelectedMethod(), int(METHOD_STENTIFORD));
  QVERIFY(app->MenuAction(ID_METHOD_STENTIFORD)->isChecked());
  QVERIFY(!app->MenuAction(ID_METHOD_ZHANG_SUEN)->isChecked());
  QVERIFY(!app->MenuAction(ID_SKELETON_OVERLAY)->isChecked());
  QVERIFY(!frame.View().SkeletonOverlayShown());
  QVERIFY(!app->CompareDialog());
  // Looking is no command on the picture: the zoom still answers.
  app->MenuAction(ID_ZOOM_200)->trigger();
  QCOMPARE(frame.View().Zoom(), 2.0f);

  app->WaitForLoad();
  QCOMPARE(app->FileName(), second);
  QCOMPARE(frame.Document().Width(), 300);
  QCOMPARE(frame.StatusText(), kPictureLoadedText);
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{true, true, false, false, false}));
  app->OnCommand(ID_STEP);  // and now it is taken
  QTRY_VERIFY(RunEvents::Iniciado(frame.Run()).IsSet());
}

void PictureLoadingTest::closingDuringALoadIsClean_data() {
  QTest::addColumn<bool>("closeFirst");
  QTest::newRow("the window closes") << true;
  QTest::newRow("the program ends") << false;
}

void PictureLoadingTest::closingDuringALoadIsClean() {
  QFETCH(bool, closeFirst);
  // Large enough that the load is usually still decoding when the window goes.
  const Path large = SavePicture(*dir_, QStringLiteral("large.png"), Ramp(2000, 1500));
  QVERIFY(!large.empty());
  auto app = StartProgram();
  QVERIFY(app);
  QSignalSpy ended(app.get(), &CSkeletonApp::LoadEnded);
  app->OpenFile(large);
  QVERIFY(app->Loading());
  if (closeFirst) {
    QVERIFY(app->MainFrame()->close());
    QVERIFY(!app->Loading());
    QCOMPARE(ended.count(), 1);
    app->WaitForLoad();  // nothing left to wait for
    QCoreApplication::processEvents();
    QVERIFY(!app->MainFrame()->Document().HasImage());  // given up, never shown
    QCOMPARE(ended.count(), 1);
  }
  app.reset();
}

void PictureLoadingTest::theSlidersThresholdIsTheOneTheNextCommandSees() {
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  const std::vector<std::uint8_t> levels{0, 50, 100, 150, 200, 250};
  app->OpenFile(WriteGreyRow(*dir_, QStringLiteral("ramp.bmp"), levels));
  app->WaitForLoad();
  const Path saved = PathIn(*dir_, QStringLiteral("saved.bmp"));
  ScriptedFileChooser saves{{saved}, {}};
  app->SetSaveChooser(saves.Bind());

  // Two moves in a row: the second is the one shown, and the save given at
  // once writes it, not the picture as the first move or the load left it.
  frame.ThresholdSlider()->setValue(40);
  frame.ThresholdSlider()->setValue(160);
  app->OnCommand(ID_SAVE_IMAGE_AS);
  const QImage written(QString::fromStdString(saved.string()));
  QCOMPARE(written.width(), 6);
  for (int x = 0; x < 6; ++x) {
    const bool background = levels[static_cast<std::size_t>(x)] >= 160;
    QCOMPARE(written.pixelColor(x, 0), background ? QColor(Qt::white) : QColor(Qt::black));
  }
  // The view gets it without any command too.
  frame.ThresholdSlider()->setValue(60);
  QTRY_COMPARE(*frame.Document().WorkingImage(), (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255}));
}

QTEST_MAIN(PictureLoadingTest)
#include "picture_loading_test.moc"
