// A large image in the window: it opens through the open command, paints at
// 25 % exactly the pattern it holds, and a run on it starts and can be
// stopped, with the window's event loop turning all the while; or the load is
// refused with the program's own status text. Never an abort, a window that
// stops answering, or a black picture passed off as the image.
//
// The image is 2048 x 2048 by default; OSTRELO_LARGE_SIDE=8192 runs the same
// checks on a 64 MB image, the largest the program opens, with the times
// printed. A 6000 x 6000 8-bit BMP, above Qt's own default allocation limit,
// is always shown.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "run/run_events.h"
#include "shell_fixtures.h"
#include "run/run_control.h"
#include "core/image_document.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

constexpr int kWatchdogMs = 600'000;  // a 256 MB run on a loaded machine is slow, but ends

std::int32_t Side() {
  const char* side = std::getenv("OSTRELO_LARGE_SIDE");
  return side ? std::atoi(side) : 2048;
}

// Lines 6 pixels thick every 64 pixels: thin enough for a fast thinning run,
// thick enough to show at 25 %.
std::vector<std::uint8_t> GridLines(std::int32_t side) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 255);
  for (std::int32_t r = 0; r < side; ++r) {
    for (std::int32_t c = 0; c < side; ++c) {
      if (r % 64 < 6 || c % 64 < 6) pixels[static_cast<std::size_t>(r) * side + c] = 0;
    }
  }
  return pixels;
}

// The colour of a window pixel at 25 %, unscrolled: the AND of the colours
// of the 4 x 4 image pixels it covers, from the document's own image and
// palette.
QImage ExpectedAtAQuarter(const ImageDocument& document, QSize shown) {
  const auto header = document.Header();
  const auto pixels = document.WorkingImage();
  const auto palette = document.DisplayPalette();
  if (!header || !pixels || !palette) return {};
  const int width = header->biWidth;
  const QSize size = shown.boundedTo(QSize(width / 4, header->biHeight / 4));
  QImage expected(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      QRgb colour = 0xFFFFFFFFu;
      for (int r = 4 * y; r < 4 * y + 4; ++r) {
        for (int c = 4 * x; c < 4 * x + 4; ++c) {
          const std::uint8_t* bgr = &(*palette)[4u * (*pixels)[static_cast<std::size_t>(r) * width + c]];
          colour &= qRgb(bgr[2], bgr[1], bgr[0]);
        }
      }
      expected.setPixel(x, y, colour);
    }
  }
  return expected;
}

// The view at 25 % shows, pixel for pixel, what the document holds.
bool ShowsTheDocumentAtAQuarter(CImageView& view) {
  view.viewport()->repaint();
  const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = ExpectedAtAQuarter(view.Document(), shot.size());
  return !expected.isNull() && shot.copy(QRect(QPoint(0, 0), expected.size())) == expected;
}

// Loads `path` through the open command; false with a skip reason when the
// machine had no memory for it.
std::unique_ptr<CSkeletonApp> OpenInTheWindow(const std::filesystem::path& path) {
  auto app = std::make_unique<CSkeletonApp>();
  if (!app->InitInstance()) return nullptr;
  app->SetFileChooser([path](QWidget*, const std::filesystem::path&) { return std::optional(path); });
  if (!QTest::qWaitForWindowExposed(app->MainFrame())) return nullptr;
  app->OnCommand(ID_OPEN_BMP);
  app->WaitForLoad();
  return app;
}

}  // namespace

class LargeImageTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensPaintsAtAQuarterAndStops() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::int32_t side = Side();
    std::filesystem::path path;
    {
      const std::vector<std::uint8_t> pixels = GridLines(side);
      path = WriteGreyBmp(dir, QStringLiteral("large.bmp"), side, side, pixels);
    }
    QVERIFY(!path.empty());

    QElapsedTimer clock;
    clock.start();
    const auto app = OpenInTheWindow(path);
    QVERIFY(app);
    CMainFrame& frame = *app->MainFrame();
    qInfo("%d x %d: open and threshold %lld ms", side, side, static_cast<long long>(clock.restart()));
    if (frame.StatusText() == kLoadFailedText) QSKIP("refused with the program's own message: not enough memory");
    QCOMPARE(frame.StatusText(), kLoadedText);

    app->OnCommand(ID_ZOOM_25);
    CImageView& view = frame.View();
    clock.restart();
    view.viewport()->repaint();
    qInfo("paint at 25 %%: %lld ms", static_cast<long long>(clock.restart()));
    QVERIFY(ShowsTheDocumentAtAQuarter(view));
    // The grid lines themselves, 6 of every 64 image pixels: 2 of every 16
    // window pixels black, the rest white.
    const QImage quarter = view.viewport()->grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 9), QPoint(17, 5), QPoint(9, 9), QPoint(40, 35)}) {
      const bool onALine = at.x() % 16 < 2 || at.y() % 16 < 2;
      QCOMPARE(QColor(quarter.pixel(at)), onALine ? QColor(Qt::black) : QColor(Qt::white));
    }

    app->OnCommand(ID_METHOD_ZHANG_SUEN);
    app->OnCommand(ID_STEP);
    QVERIFY(QTest::qWaitFor([&frame] { return RunEvents::Iniciado(frame.Run()).IsSet(); }, kWatchdogMs));
    qInfo("run started: %lld ms", static_cast<long long>(clock.restart()));
    app->OnCommand(ID_STEP);  // the first pass, with its paint
    QVERIFY(QTest::qWaitFor([&frame] { return frame.Run().PublishCount() == 1; }, kWatchdogMs));
    qInfo("first pass published: %lld ms", static_cast<long long>(clock.restart()));

    // The window thread keeps turning while the worker computes: a timer set
    // now fires long before the pass could end.
    bool timerFired = false;
    app->OnCommand(ID_STEP);
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    QVERIFY(QTest::qWaitFor([&timerFired] { return timerFired; }, 5000));

    app->OnCommand(ID_STOP);
    QVERIFY(QTest::qWaitFor([&frame] { return !frame.Run().RunInProgress(); }, kWatchdogMs));
    QVERIFY(QTest::qWaitFor([] { return !OpenMessageBoxes().isEmpty(); }, kWatchdogMs));
    qInfo("stopped: %lld ms", static_cast<long long>(clock.restart()));
    for (QMessageBox* box : OpenMessageBoxes()) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY(ShowsTheDocumentAtAQuarter(view));
  }

  // Above about 5800 x 5800 an 8-bit BMP once opened and showed solid black.
  void ABmpAboveQtsDefaultLimitShowsItsPattern() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr std::int32_t kWidth = 6000;
    constexpr std::int32_t kHeight = 6000;
    std::filesystem::path path;
    {
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 255);
      for (std::int32_t r = 0; r < kHeight; ++r) {
        for (std::int32_t c = 0; c < kWidth; ++c) {
          if ((r / 8 + c / 8) % 2 == 0) pixels[static_cast<std::size_t>(r) * kWidth + c] = 0;  // 8-pixel squares
        }
      }
      path = WriteGreyBmp(dir, QStringLiteral("photo.bmp"), kWidth, kHeight, pixels);
    }
    QVERIFY(!path.empty());
    const auto app = OpenInTheWindow(path);
    QVERIFY(app);
    CMainFrame& frame = *app->MainFrame();
    if (frame.StatusText() == kLoadFailedText) QSKIP("refused with the program's own message: not enough memory");
    QCOMPARE(frame.StatusText(), kLoadedText);
    CImageView& view = frame.View();
    app->OnCommand(ID_ZOOM_25);
    QVERIFY(ShowsTheDocumentAtAQuarter(view));
    // At 100 % the squares themselves: 8 window pixels each.
    app->OnCommand(ID_ZOOM_100);
    // The menu's zoom keeps the view's centre; the squares are counted from the picture's corner.
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    view.viewport()->repaint();
    const QImage full = view.viewport()->grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(8, 0), QPoint(8, 8), QPoint(100, 37), QPoint(250, 250)}) {
      const bool black = (at.y() / 8 + at.x() / 8) % 2 == 0;
      QCOMPARE(QColor(full.pixel(at)), black ? QColor(Qt::black) : QColor(Qt::white));
    }
    QCOMPARE(frame.StatusText(), kLoadedText);  // no paint failure reported
  }
};

QTEST_MAIN(LargeImageTest)
#include "large_image_test.moc"
