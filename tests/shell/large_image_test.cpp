// A large image in the window: it opens through the open command, paints at
// 25 %, and a run on it starts and can be stopped, with the window's event
// loop turning all the while; or the load is refused with the program's own
// status text. Never an abort or a window that stops answering.
//
// The image is 2048 x 2048 by default; OSTRELO_LARGE_SIDE=16384 runs the same
// checks on a 256 MB image (written to a temporary folder, so the disk needs
// twice that free), with the times printed.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "shell_fixtures.h"
#include "run/run_control.h"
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

bool ShowsBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) == 0) return true;
    }
  }
  return false;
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

    auto app = std::make_unique<CSkeletonApp>();
    QVERIFY(app->InitInstance());
    app->SetFileChooser([&path](QWidget*, const std::filesystem::path&) { return std::optional(path); });
    CMainFrame& frame = *app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QElapsedTimer clock;
    clock.start();
    app->OnCommand(ID_OPEN_BMP);
    qInfo("%d x %d: open and threshold %lld ms", side, side, static_cast<long long>(clock.restart()));
    if (frame.StatusText() == kLoadFailedText) QSKIP("refused with the program's own message: not enough memory");
    QCOMPARE(frame.StatusText(), kLoadedText);

    app->OnCommand(ID_ZOOM_25);
    CImageView& view = frame.View();
    clock.restart();
    view.viewport()->repaint();
    qInfo("paint at 25 %%: %lld ms", static_cast<long long>(clock.restart()));
    QVERIFY(ShowsBlack(view.viewport()->grab().toImage()));

    app->OnCommand(ID_METHOD_ZHANG_SUEN);
    app->OnCommand(ID_STEP);
    QVERIFY(QTest::qWaitFor([&frame] { return frame.Run().Iniciado().IsSet(); }, kWatchdogMs));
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
    view.viewport()->repaint();
    QVERIFY(ShowsBlack(view.viewport()->grab().toImage()));
  }
};

QTEST_MAIN(LargeImageTest)
#include "large_image_test.moc"
