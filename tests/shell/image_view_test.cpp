// CImageView: scroll ranges and clamping, source and destination sizes,
// reduction by AND, the strips beside the image, scrolling by the bars, keys
// and wheel, the ranges after a load, and the temporary file's life.
#include "shell/image_view.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <QWheelEvent>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "shell_fixtures.h"
#include "shell/main_frame.h"
#include "shell/qt_ui_port.h"
#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/threshold.h"

using namespace ostrelo;

namespace {

// Checks CImageView against positions, sizes and colours worked out separately. Most tests put a
// view inside a ShownView, load a generated grey BMP, set client size and zoom, act through the
// bars, keys or wheel, and then compare the scroll position or a grab of the viewport. The last
// ones cover repaints requested by worker threads and the temporary file that follows the shown
// image. Sizes mean the viewport without bars and frame, and the zoom has to be set before
// scrolling because it decides the scroll ranges.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 255;

// Size and grey value are part of the name, so different pictures never overwrite each other in
// the folder that all tests share.
std::filesystem::path WriteFilledBmp(const QTemporaryDir& dir, int width, int height,
                                     std::uint8_t value) {
  const QString name = QStringLiteral("%1x%2-%3.bmp").arg(width).arg(height).arg(value);
  return test::WriteGreyBmp(dir, name, width, height,
                            std::vector<std::uint8_t>(std::size_t(width) * height, value));
}

// The view inside a shown host, so that child geometry applies at once.
struct ShownView {
  // Declared before the host so that it is destroyed after it: the host deletes the view, and the
  // view refers to this document.
  ImageDocument document;
  QWidget host;
  // Owned by the host as its Qt parent. Deleting it earlier is allowed too, since a QObject
  // removes itself from its parent when it is destroyed.
  CImageView* view = new CImageView(document, &host);

  ShownView() {
    // Larger than the widest client any test asks for, 600 pixels, so the host's edge does not cut
    // the view off.
    host.resize(1200, 1200);
    view->setGeometry(0, 0, 400, 400);
    host.show();
  }
  void SetClientSize(int width, int height) {
    // The frame and the bars take a fixed share of the view. If a 400-pixel view has a 384-pixel
    // viewport, the difference is 16, and a client width of 300 needs a view 316 wide. This works
    // because the bars stay visible even when they are disabled.
    const QSize chrome = view->size() - view->viewport()->size();
    view->resize(chrome.width() + width, chrome.height() + height);
  }
  bool Load(const std::filesystem::path& path) {
    // Loading reads the file and Binarize applies the threshold to get the image that is painted;
    // a failed load skips the second step.
    return view->LoadBmpFile(path) && view->Binarize();
  }
  void SetZoom(float zoom) {
    // The ranges depend on the zoom, so they are recomputed before a test reads or moves a bar.
    view->SetZoom(zoom);
    view->RecomputeScrollRanges();
  }
  // Grabbing renders the viewport at once, so it also serves as the paint that the temporary file
  // waits for.
  QImage Grab() { return view->viewport()->grab().toImage(); }
  QColor WindowColour() const { return view->viewport()->palette().color(QPalette::Base); }
};

// A bar's state after a resize or load; -1 as the maximum means disabled,
// and a disabled bar keeps whatever range it had.
void ExpectBar(const QScrollBar* bar, int expectedMax, int expectedValue) {
  // A failed comparison in here leaves only this helper. The test is still marked as failed, but
  // the lines after the call run.
  QCOMPARE(bar->isEnabled(), expectedMax >= 0);
  if (expectedMax < 0) return;
  QCOMPARE(bar->minimum(), 0);
  QCOMPARE(bar->maximum(), expectedMax);
  // The bar's own page step is 1 whatever the client size, so the distance of a page click, nine
  // tenths of the client, does not come from it.
  QCOMPARE(bar->pageStep(), 1);
  QCOMPARE(bar->value(), expectedValue);
}

// Asks the style where it draws a part of the bar, so that clicks hit the arrows, trough or thumb
// under any style. The option is filled by hand because the bar's own function for it is
// protected. The result is in the bar's coordinates and holds only for its current value and
// range.
QRect SubControlRect(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// The target can be the viewport or one of the bars. The angle counts 120 for one notch, and its x
// part stands for a tilted wheel.
void SendWheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at(5, 5);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

// What window pixel (x, y) must show, worked out pixel by pixel: the AND of
// the colours of the image pixels it covers, or nothing (-1) when it covers
// none, in which case the window colour shows.
qint64 ExpectedWindowPixel(const std::vector<std::uint8_t>& pixels, const Palette& palette, int imageWidth,
                           int imageHeight, float zoom, QSize client, QPoint scroll, int x, int y) {
  // Gives the half-open range of image columns or rows under window pixel `d`. At 25 % in a
  // 100-pixel client, source is 400 and destination 100, so pixel 3 covers 12 up to but not
  // including 16, and a line at 13 shows there.
  auto span = [zoom](int d, int clientExtent, int scrollPosition, int imageExtent) {
    const int source = CImageView::SourceExtent(clientExtent, zoom);
    const int destination = CImageView::DestinationExtent(source, zoom);
    const int begin = scrollPosition + static_cast<int>(std::int64_t{d} * source / destination);
    const int end = scrollPosition + static_cast<int>(std::int64_t{d + 1} * source / destination);
    // When enlarging, begin and end often fall on the same image pixel. At 200 % with a client of
    // 301, pixel 4 gives 4 x 151 / 302 = 2 and 5 x 151 / 302 = 2, so the end is raised to 3. The
    // outer limit stops the range at the image's edge.
    return std::pair{begin, std::min(std::max(end, begin + 1), imageExtent)};
  };
  const auto [left, right] = span(x, client.width(), scroll.x(), imageWidth);
  const auto [top, bottom] = span(y, client.height(), scroll.y(), imageHeight);
  // The result is 64 bits wide because -1 must differ from every colour; in 32 bits it would have
  // the same bits as opaque white.
  if (left >= imageWidth || top >= imageHeight) return -1;
  // All bits set leaves the first colour unchanged by the AND. The alpha byte stays 255 because
  // qRgb sets it, which makes the result comparable with a grabbed pixel.
  QRgb colour = 0xFFFFFFFFu;
  for (int r = top; r < bottom; ++r) {
    for (int c = left; c < right; ++c) {
      // A palette entry takes four bytes with blue first, hence the reversed order in qRgb.
      const std::uint8_t* entry = &palette[4u * pixels[static_cast<std::size_t>(r) * imageWidth + c]];
      colour &= qRgb(entry[2], entry[1], entry[0]);
    }
  }
  return colour;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the widget, so counting does not stop the painting.
    return false;
  }
};

// Runs `request` on a thread of its own and reports whether it returned
// within two seconds while this thread served no events at all.
bool ReturnsWithoutTheGuiThread(const std::function<void()>& request) {
  // Atomic because the worker sets it while this thread polls it.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    request();
    returned = true;
  });
  // Up to 200 waits of 10 ms. Sleeping, unlike QTest::qWait, serves no events, so a request that
  // needs this thread stays blocked and is noticed.
  for (int waited = 0; waited < 200 && !returned.load(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Read before any event is served: a request that returns only because of the next line still
  // counts as late.
  const bool inTime = returned.load();
  if (!inTime) QCoreApplication::processEvents();  // free a waiting worker before joining it
  worker.join();
  return inTime;
}

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  // One folder serves the whole class and lives until the test object is destroyed.
  void init() { QVERIFY(dir_.isValid()); }

  void noImageShowsWindowColourWithDisabledBars() {
    ShownView shown;
    shown.SetClientSize(300, 300);
    // Bars that stay in place when there is nothing to scroll keep the viewport's size independent
    // of the image, which SetClientSize relies on.
    QVERIFY(shown.view->horizontalScrollBar()->isVisible());
    QVERIFY(shown.view->verticalScrollBar()->isVisible());
    QVERIFY(!shown.view->horizontalScrollBar()->isEnabled());
    QVERIFY(!shown.view->verticalScrollBar()->isEnabled());
    QCOMPARE(shown.view->ScrollX(), 0);
    QCOMPARE(shown.view->ScrollY(), 0);
    const QImage window = shown.Grab();
    // Built in the size and format of the grab, so that one comparison covers every pixel.
    QImage expected(window.size(), window.format());
    expected.fill(shown.WindowColour());
    QCOMPARE(window, expected);
  }

  void scrollRangesFollowZoom_data() {
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("horizontalMax");  // -1: disabled
    QTest::addColumn<int>("verticalMax");
    // 500 x 400 image, 300 x 300 client: excess = extent - trunc(300 / zoom).
    QTest::newRow("100%") << 1.0f << 200 << 100;
    QTest::newRow("50%: 500-600, 400-600") << 0.5f << -1 << -1;
    QTest::newRow("200%: 500-150, 400-150") << 2.0f << 350 << 250;
  }
  void scrollRangesFollowZoom() {
    QFETCH(float, zoom);
    QFETCH(int, horizontalMax);
    QFETCH(int, verticalMax);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 500, 400, kBlack)));
    shown.SetZoom(zoom);
    ExpectBar(shown.view->horizontalScrollBar(), horizontalMax, 0);
    ExpectBar(shown.view->verticalScrollBar(), verticalMax, 0);
    QCOMPARE(shown.view->ScrollX(), 0);
    QCOMPARE(shown.view->ScrollY(), 0);
  }

  void resizeClampsScrollPosition_data() {
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("expectedMax");  // -1: disabled
    QTest::addColumn<int>("expectedX");
    // 500-wide image scrolled to x 200 in a 300-wide client, then resized.
    QTest::newRow("wider 400: range 0..100") << 400 << 100 << 100;
    QTest::newRow("narrower 250: range 0..250") << 250 << 250 << 200;
    QTest::newRow("wider than the image") << 600 << -1 << 0;
  }
  void resizeClampsScrollPosition() {
    QFETCH(int, clientWidth);
    QFETCH(int, expectedMax);
    QFETCH(int, expectedX);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 500, 400, kBlack)));
    QScrollBar* bar = shown.view->horizontalScrollBar();
    bar->setValue(200);  // as a drag ends
    QCOMPARE(shown.view->ScrollX(), 200);

    // In the 300-pixel client the maximum was 500 - 300 = 200, so the image stood at its right
    // end. A client of 400 lowers the maximum to 100 and takes the position along; one of 250
    // raises it and leaves 200 alone; one of 600 shows the whole image and resets the position to
    // 0.
    shown.SetClientSize(clientWidth, 300);
    ExpectBar(bar, expectedMax, expectedX);
    QCOMPARE(shown.view->ScrollX(), expectedX);
  }

  void sourceAndDestinationExtents_data() {
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::newRow("200%, 301: 150.5, 1204 mod 8 = 4") << 2.0f << 301 << 151 << 302;
    QTest::newRow("600%, 100: 16.67, 400 mod 24 = 16") << 6.0f << 100 << 17 << 102;
    QTest::newRow("800%, 100: 12.5, 400 mod 32 = 16") << 8.0f << 100 << 13 << 104;
    QTest::newRow("400%, 100: 25, 400 mod 16 = 0") << 4.0f << 100 << 25 << 100;
    QTest::newRow("100%, 300") << 1.0f << 300 << 300 << 300;
    QTest::newRow("50%, 301: 602") << 0.5f << 301 << 602 << 301;
    QTest::newRow("25%, 100: 400") << 0.25f << 100 << 400 << 100;
  }
  void sourceAndDestinationExtents() {
    QFETCH(float, zoom);
    QFETCH(int, client);
    QFETCH(int, source);
    QFETCH(int, destination);
    // The source is rounded up so that an image pixel only partly in view is still drawn. At 600 %
    // a client of 100 holds 16.67 image pixels, so 17 are taken, and they fill 17 x 6 = 102 window
    // pixels, two of them past the edge.
    QCOMPARE(CImageView::SourceExtent(client, zoom), source);
    QCOMPARE(CImageView::DestinationExtent(source, zoom), destination);
  }

  void oneBlackPixelLinesSurviveScalingAndScrolling_data() {
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("client");      // width and height
    QTest::addColumn<int>("scroll");      // x and y
    QTest::addColumn<int>("firstBlack");  // window columns (and rows) of the lines
    QTest::addColumn<int>("lastBlack");
    QTest::addColumn<int>("drawn");  // window pixels the 40 x 40 image covers
    // Lines at image column 13 and row 13.
    QTest::newRow("25%: 13 / 4") << 0.25f << 100 << 0 << 3 << 3 << 10;
    QTest::newRow("50%: 13 / 2") << 0.5f << 100 << 0 << 6 << 6 << 20;
    // Each image pixel becomes two window pixels, so the line at 13 fills 26 and 27, and the
    // 40-pixel image covers 80.
    QTest::newRow("200%: 13 x 2") << 2.0f << 100 << 0 << 26 << 27 << 80;
    QTest::newRow("100%, scrolled 10: 13 - 10") << 1.0f << 20 << 10 << 3 << 3 << 20;
    // The scroll range counts whole visible pixels: 41 / 2 gives 20, so the maximum is 40 - 20 =
    // 20. The remaining 20 image pixels fill 40 window pixels, and the last one of the 41 shows
    // the window colour. Both lines lie left of and above the view, and -1 matches no pixel.
    QTest::newRow("200%, scrolled 20 to the end: (13 - 20) x 2")
        << 2.0f << 41 << 20 << -1 << -1 << 40;
  }
  void oneBlackPixelLinesSurviveScalingAndScrolling() {
    QFETCH(float, zoom);
    QFETCH(int, client);
    QFETCH(int, scroll);
    QFETCH(int, firstBlack);
    QFETCH(int, lastBlack);
    QFETCH(int, drawn);
    constexpr int kSide = 40;
    constexpr int kLine = 13;
    std::vector<std::uint8_t> pixels(kSide * kSide, kWhite);
    for (int i = 0; i < kSide; ++i) {
      pixels[kLine * kSide + i] = kBlack;  // row 13
      pixels[i * kSide + kLine] = kBlack;  // column 13
    }
    ShownView shown;
    shown.SetClientSize(client, client);
    QVERIFY(shown.Load(test::WriteGreyBmp(dir_, "lines.bmp", kSide, kSide, pixels)));
    shown.SetZoom(zoom);
    shown.view->horizontalScrollBar()->setValue(scroll);
    shown.view->verticalScrollBar()->setValue(scroll);
    // Makes sure the bar's range did not cut the requested position short, since the expected
    // columns are worked out from it.
    QCOMPARE(shown.view->ScrollX(), scroll);
    const QImage window = shown.Grab();

    for (int along = 0; along < drawn; ++along) {
      for (int across = 0; across < drawn; ++across) {
        // The picture is the same along both axes, so one pair of limits serves the row and the
        // column.
        const bool onLine = (across >= firstBlack && across <= lastBlack) ||
                            (along >= firstBlack && along <= lastBlack);
        const QColor expected = onLine ? QColor(Qt::black) : QColor(Qt::white);
        if (QColor(window.pixel(across, along)) != expected)
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(across).arg(along)));
      }
    }
    // Window pixel `drawn` is the first one beyond the image. When the image fills the client
    // there is no such pixel to read.
    if (drawn < client) {
      QCOMPARE(QColor(window.pixel(drawn, 0)), shown.WindowColour());
      QCOMPARE(QColor(window.pixel(0, drawn)), shown.WindowColour());
    }
  }

  void stripsBesideTheImageShowWindowColour_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("onImage");
    // 500 x 400 black image at 50% in 300 x 300: the image covers 250 x 200.
    QTest::newRow("last image pixel") << QPoint(249, 199) << true;
    QTest::newRow("right strip, top") << QPoint(250, 0) << false;
    QTest::newRow("right strip, bottom corner") << QPoint(299, 299) << false;
    QTest::newRow("lower strip, left") << QPoint(0, 200) << false;
    QTest::newRow("lower strip, under the image") << QPoint(249, 250) << false;
  }
  void stripsBesideTheImageShowWindowColour() {
    QFETCH(QPoint, point);
    QFETCH(bool, onImage);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 500, 400, kBlack)));
    shown.SetZoom(0.5f);
    // The image is black, so a black window colour would make image and strip look the same and
    // the test would prove nothing.
    QVERIFY(shown.WindowColour() != QColor(Qt::black));
    const QColor expected = onImage ? QColor(Qt::black) : shown.WindowColour();
    QCOMPARE(QColor(shown.Grab().pixel(point)), expected);
  }

  // A 1000 x 600 image in a 300 x 300 client at 100 %: ranges 0..700 and 0..300.
  void arrowAndTroughClicksScroll_data() {
    QTest::addColumn<int>("part");  // QStyle::SubControl
    QTest::addColumn<int>("expected");
    const int line = CImageView::LineStep(1.0f);
    // Starting at 300 in a range of 0..700, a page either way ends at 570 or 30, so no limit hides
    // a wrong distance.
    const int page = 270;  // nine tenths of the 300-pixel client
    QTest::newRow("right arrow") << int(QStyle::SC_ScrollBarAddLine) << 300 + line;
    QTest::newRow("left arrow") << int(QStyle::SC_ScrollBarSubLine) << 300 - line;
    QTest::newRow("trough right") << int(QStyle::SC_ScrollBarAddPage) << 300 + page;
    QTest::newRow("trough left") << int(QStyle::SC_ScrollBarSubPage) << 300 - page;
  }
  void arrowAndTroughClicksScroll() {
    QFETCH(int, part);
    QFETCH(int, expected);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 1000, 600, kBlack)));
    QScrollBar* bar = shown.view->horizontalScrollBar();
    bar->setValue(300);
    // Looked up after the bar was moved, because the trough on each side of the thumb depends on
    // where the thumb stands.
    const QRect target = SubControlRect(bar, QStyle::SubControl(part));
    // A style without this part gives an empty rectangle, and a click there would hit something
    // else.
    QVERIFY(!target.isEmpty());

    QTest::mouseClick(bar, Qt::LeftButton, {}, target.center());
    QCOMPARE(bar->value(), expected);
    QCOMPARE(shown.view->ScrollX(), expected);
    ExpectBar(bar, 700, expected);  // the thumb stays the smallest
  }

  void draggingTheThumbScrolls() {
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 500, 400, kBlack)));
    QScrollBar* bar = shown.view->horizontalScrollBar();
    const QPoint start = SubControlRect(bar, QStyle::SC_ScrollBarSlider).center();
    const QPoint end = start + QPoint(60, 0);

    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QTest::mouseMove(bar, end);
    // Read with the button still down, which shows that the image follows the thumb instead of
    // jumping on release.
    const int whileDragging = shown.view->ScrollX();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    // Only the direction is fixed: how far 60 pixels of dragging scroll depends on the trough
    // length of the style in use.
    QVERIFY(whileDragging > 0);
    QCOMPARE(shown.view->ScrollX(), whileDragging);
    QCOMPARE(bar->value(), whileDragging);
  }

  void keysScroll_data() {
    QTest::addColumn<float>("zoom");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("expected");
    // From (300, 20) in a 1000 x 600 image, 300 x 300 client: at 100 % the
    // ranges are 0..700 and 0..300, at 200 % 0..850 and 0..450.
    const int line = CImageView::LineStep(1.0f);
    QTest::newRow("Right") << 1.0f << int(Qt::Key_Right) << QPoint(300 + line, 20);
    QTest::newRow("Left") << 1.0f << int(Qt::Key_Left) << QPoint(300 - line, 20);
    QTest::newRow("Down") << 1.0f << int(Qt::Key_Down) << QPoint(300, 20 + line);
    // A line up from 20 has to end at 0 and not below, so this row also expects a line step of at
    // least 20.
    QTest::newRow("Up, stopped at the top") << 1.0f << int(Qt::Key_Up) << QPoint(300, 0);
    QTest::newRow("PageDown") << 1.0f << int(Qt::Key_PageDown) << QPoint(300, 20 + 270);
    QTest::newRow("PageUp") << 1.0f << int(Qt::Key_PageUp) << QPoint(300, 0);
    QTest::newRow("Home: top-left corner") << 1.0f << int(Qt::Key_Home) << QPoint(0, 0);
    // The ends are image size less client: 1000 - 300 and 600 - 300.
    QTest::newRow("End: bottom-right corner") << 1.0f << int(Qt::Key_End) << QPoint(700, 300);
    // A line is about the same distance on screen at every zoom.
    QTest::newRow("Right at 200%") << 2.0f << int(Qt::Key_Right)
                                   << QPoint(300 + CImageView::LineStep(2.0f), 20);
    // Scroll positions count image pixels. At 200 % the client shows 150 of them, and nine tenths
    // of that is 135.
    QTest::newRow("PageDown at 200%") << 2.0f << int(Qt::Key_PageDown) << QPoint(300, 20 + 135);
  }
  void keysScroll() {
    QFETCH(float, zoom);
    QFETCH(int, key);
    QFETCH(QPoint, expected);
    // The step is in image pixels, which are larger on screen at a higher zoom, so fewer of them
    // make up the same distance.
    QVERIFY(CImageView::LineStep(2.0f) < CImageView::LineStep(1.0f));
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 1000, 600, kBlack)));
    shown.SetZoom(zoom);
    shown.view->horizontalScrollBar()->setValue(300);
    shown.view->verticalScrollBar()->setValue(20);
    QTest::keyClick(shown.view, Qt::Key(key));
    QCOMPARE(QPoint(shown.view->ScrollX(), shown.view->ScrollY()), expected);
  }

  void wheelScrolls_data() {
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("turns");  // -1: once over the horizontal bar, -2: the vertical one
    QTest::addColumn<QPoint>("expected");
    // From (300, 100); each notch scrolls the desktop's lines of LineStep pixels.
    const int notch = QApplication::wheelScrollLines() * CImageView::LineStep(1.0f);
    QTest::newRow("down") << QPoint(0, -120) << 0 << 1 << QPoint(300, 100 + notch);
    QTest::newRow("up") << QPoint(0, 120) << 0 << 1 << QPoint(300, 100 - notch);
    QTest::newRow("Shift+down: right") << QPoint(0, -120) << int(Qt::ShiftModifier) << 1
                                       << QPoint(300 + notch, 100);
    QTest::newRow("Shift+up: left") << QPoint(0, 120) << int(Qt::ShiftModifier) << 1
                                    << QPoint(300 - notch, 100);
    QTest::newRow("tilted wheel") << QPoint(-120, 0) << 0 << 1 << QPoint(300 + notch, 100);
    // Two events of 60 make one notch of 120: the view keeps the remainder from one event to the
    // next. The row after this one shows that the first half alone moves nothing.
    QTest::newRow("half notches add up") << QPoint(0, -60) << 0 << 2 << QPoint(300, 100 + notch);
    QTest::newRow("a half notch waits") << QPoint(0, -60) << 0 << 1 << QPoint(300, 100);
    QTest::newRow("over the horizontal bar: sideways") << QPoint(0, -120) << 0 << -1
                                                       << QPoint(300 + notch, 100);
    QTest::newRow("Shift over the vertical bar: sideways") << QPoint(0, -120) << int(Qt::ShiftModifier)
                                                           << -2 << QPoint(300 + notch, 100);
  }
  void wheelScrolls() {
    QFETCH(QPoint, angle);
    QFETCH(int, modifiers);
    QFETCH(int, turns);
    QFETCH(QPoint, expected);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 1000, 600, kBlack)));
    shown.view->horizontalScrollBar()->setValue(300);
    shown.view->verticalScrollBar()->setValue(100);
    QSignalSpy zoomSteps(shown.view, &CImageView::ZoomStepRequested);
    QWidget* target = turns == -1   ? static_cast<QWidget*>(shown.view->horizontalScrollBar())
                      : turns == -2 ? static_cast<QWidget*>(shown.view->verticalScrollBar())
                                    : shown.view->viewport();
    // The negative codes only pick the target, so they are raised to a single turn.
    for (int turn = 0; turn < std::max(turns, 1); ++turn) {
      SendWheel(target, angle, Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(QPoint(shown.view->ScrollX(), shown.view->ScrollY()), expected);
    // Scrolling must not ask for a zoom step as well; only Ctrl does that.
    QCOMPARE(zoomSteps.count(), 0);
  }

  void ctrlWheelAsksForZoomSteps() {
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 1000, 600, kBlack)));
    shown.view->verticalScrollBar()->setValue(100);
    QSignalSpy zoomSteps(shown.view, &CImageView::ZoomStepRequested);
    SendWheel(shown.view->viewport(), QPoint(0, 120), Qt::ControlModifier);
    SendWheel(shown.view->viewport(), QPoint(0, -240), Qt::ControlModifier);
    SendWheel(shown.view->viewport(), QPoint(0, 60), Qt::ControlModifier);  // half a notch: nothing yet
    SendWheel(shown.view->verticalScrollBar(), QPoint(0, 60), Qt::ControlModifier);  // over a bar too
    // Four events give three requests: +1, then -2 for two notches at once, then nothing for the
    // first half notch, then +1 when the second half completes it. The remainder is therefore
    // shared between the viewport and the bars.
    QCOMPARE(zoomSteps.count(), 3);
    QCOMPARE(zoomSteps.at(0).at(0).toInt(), 1);
    QCOMPARE(zoomSteps.at(1).at(0).toInt(), -2);
    QCOMPARE(zoomSteps.at(2).at(0).toInt(), 1);
    QCOMPARE(shown.view->ScrollY(), 100);  // zooming does not scroll
  }

  // The bars of an image that fits are disabled and keep a stale range:
  // nothing may move the image off its corner.
  void nothingScrollsAnImageThatFits() {
    ShownView shown;
    shown.SetClientSize(300, 300);
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 1000, 600, kBlack)));
    // Scrolling the large image first leaves a range of 0..700 in the bar. After the small image
    // is loaded, a key or wheel handler that trusted that range would move the image.
    shown.view->horizontalScrollBar()->setValue(300);
    QVERIFY(shown.view->LoadBmpFile(WriteFilledBmp(dir_, 100, 100, kBlack)));
    QVERIFY(!shown.view->horizontalScrollBar()->isEnabled());
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) {
      QTest::keyClick(shown.view, key);
    }
    SendWheel(shown.view->viewport(), QPoint(0, -120), Qt::NoModifier);
    SendWheel(shown.view->viewport(), QPoint(0, -120), Qt::ShiftModifier);
    QCOMPARE(QPoint(shown.view->ScrollX(), shown.view->ScrollY()), QPoint(0, 0));
  }

  void loadRecomputesScrollRanges_data() {
    QTest::addColumn<int>("width");        // 0: a file that does not exist
    QTest::addColumn<int>("expectedMax");  // -1: disabled
    QTest::addColumn<int>("expectedX");
    // Scrolled to x 200 of a 500-wide image in a 300-wide client, then a load.
    QTest::newRow("wider image: 800-300") << 800 << 500 << 200;
    // Position 200 no longer fits in 0..20, so it is pulled back to the new maximum.
    QTest::newRow("narrower image: 320-300") << 320 << 20 << 20;
    QTest::newRow("image that fits") << 100 << -1 << 0;
    // A refused file must leave the image on screen as it was, together with its range and
    // position.
    QTest::newRow("failed load keeps the old ranges") << 0 << 200 << 200;
  }
  void loadRecomputesScrollRanges() {
    QFETCH(int, width);
    QFETCH(int, expectedMax);
    QFETCH(int, expectedX);
    ShownView shown;
    shown.SetClientSize(300, 300);
    QScrollBar* bar = shown.view->horizontalScrollBar();
    QVERIFY(!bar->isEnabled());
    // The first load enables the bar without any resize.
    QVERIFY(shown.view->LoadBmpFile(WriteFilledBmp(dir_, 500, 400, kBlack)));
    QVERIFY(bar->isEnabled());
    QCOMPARE(bar->maximum(), 200);
    bar->setValue(200);

    // All pictures are 400 high, so only the width decides the result. Width 0 gives a name that
    // no test writes.
    const std::filesystem::path next =
        width > 0 ? WriteFilledBmp(dir_, width, 400, kBlack)
                  : std::filesystem::path(dir_.filePath("missing.bmp").toStdString());
    QCOMPARE(shown.view->LoadBmpFile(next), width > 0);
    ExpectBar(bar, expectedMax, expectedX);
    QCOMPARE(shown.view->ScrollX(), expectedX);
  }

  // The row-wise scaling against the rule worked out pixel by pixel, on
  // random images of every grey level (so that the AND mixes colours), at
  // every zoom, scrolled and not, wider and narrower than the window.
  void scalingMatchesThePixelByPixelRule_data() {
    QTest::addColumn<float>("zoom");
    for (const float zoom : {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 6.0f, 8.0f}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(static_cast<int>(zoom * 100)))) << zoom;
    }
  }
  void scalingMatchesThePixelByPixelRule() {
    QFETCH(float, zoom);
    // Seeded from the zoom, so each row draws the same pixels in every run and a failure can be
    // repeated.
    std::mt19937 random(static_cast<unsigned>(zoom * 100));
    struct Case {
      int width;
      int height;
      QSize client;
    };
    // The client sizes are mostly no multiple of the zoom, so cut-off pixels at the edges occur:
    // 61 at 200 % shows 30.5 image pixels. The three shapes are smaller than the window at 100 %,
    // larger in both directions, and wide but only five rows high.
    for (const Case& sizes : {Case{37, 23, QSize(50, 41)}, Case{130, 97, QSize(61, 70)}, Case{301, 5, QSize(99, 30)}}) {
      ShownView shown;
      shown.SetClientSize(sizes.client.width(), sizes.client.height());
      // The file only gives the document its size; the pixels it brings are overwritten below.
      QVERIFY(shown.Load(WriteFilledBmp(dir_, sizes.width, sizes.height, kWhite)));
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(sizes.width) * sizes.height);
      for (std::uint8_t& pixel : pixels) pixel = static_cast<std::uint8_t>(random());
      // Writes over the thresholded image, which would hold nothing but 0 and 255. With all greys
      // present the AND gives colours neither pixel had: 0x60 and 0x30 give 0x20.
      shown.document.WriteWorkingImage([&](std::uint8_t* working) { std::copy(pixels.begin(), pixels.end(), working); });
      shown.document.UseGreyPalette();
      // Copied after the switch to the grey palette, so the expected colours come from the palette
      // that the paint uses.
      const Palette palette = *shown.document.DisplayPalette();
      shown.SetZoom(zoom);
      // 1000 lies beyond every range here, so it stands for the far end. The position that was
      // really reached is read back for the expected colours.
      for (const int scroll : {0, 3, 1000}) {
        shown.view->horizontalScrollBar()->setValue(scroll);
        shown.view->verticalScrollBar()->setValue(scroll);
        const QPoint at(shown.view->ScrollX(), shown.view->ScrollY());
        const QImage window = shown.Grab();
        for (int y = 0; y < sizes.client.height(); ++y) {
          for (int x = 0; x < sizes.client.width(); ++x) {
            const qint64 expected = ExpectedWindowPixel(pixels, palette, sizes.width, sizes.height, zoom,
                                                        sizes.client, at, x, y);
            const QRgb shownColour = window.pixel(x, y);
            const QRgb wanted = expected < 0 ? shown.WindowColour().rgb() : static_cast<QRgb>(expected);
            // Compared by hand so that the message can name the image, the scroll position and the
            // pixel; a plain comparison of two colours would not tell where they differ.
            if (shownColour != wanted) {
              QFAIL(qPrintable(QStringLiteral("%1 x %2 image, scroll %3,%4: window pixel %5,%6 is %7, not %8")
                                   .arg(sizes.width).arg(sizes.height).arg(at.x()).arg(at.y()).arg(x).arg(y)
                                   .arg(shownColour, 0, 16).arg(wanted, 0, 16)));
            }
          }
        }
      }
    }
  }

  // A worker's invalidation is only posted: it returns while the GUI thread
  // is busy, many of them cause one paint, and one that arrives after the
  // waiters were released, or after the window is gone, does nothing.
  void workerInvalidationIsPostedNotWaitedFor() {
    auto frame = std::make_unique<CMainFrame>();
    QVERIFY(frame->LoadFrame());
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QtUiPort& port = frame->Port();
    PaintCounter counter(frame->View().viewport());
    // Serves the paints left over from showing the window before the count is reset, so that only
    // the worker's requests are counted.
    QCoreApplication::processEvents();
    counter.paints = 0;

    QVERIFY(ReturnsWithoutTheGuiThread([&] {
      for (int i = 0; i < 1000; ++i) port.InvalidateView();
    }));
    // No event was served while the worker ran, so nothing can have been painted yet. The thousand
    // requests then have to merge into a single paint, and the wait below gives a second one time
    // to show up.
    QCOMPARE(counter.paints, 0);
    QTRY_COMPARE(counter.paints, 1);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);

    // Posted before the release, served after it: dropped with the window.
    QVERIFY(ReturnsWithoutTheGuiThread([&] { port.InvalidateView(); }));
    // Called while a request is still in the queue: that one must be dropped when its turn comes,
    // and the one made after this call must return without effect.
    port.ReleaseWaiters();
    QVERIFY(ReturnsWithoutTheGuiThread([&] { port.InvalidateView(); }));
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);

    auto second = std::make_unique<CMainFrame>();
    QVERIFY(ReturnsWithoutTheGuiThread([&] { second->Port().InvalidateView(); }));
    // Destroys the window with its request still unserved, which is the case the last
    // processEvents checks.
    second.reset();
    frame.reset();
    QCoreApplication::processEvents();  // nothing is left to reach a destroyed view
  }

  // The file follows the shown image once it has settled after a change;
  // scrolling and zooming repaint from memory and rewrite nothing (each
  // rewrite is a new file renamed over the old one, so the inode tells).
  void temporaryFileIsPrivateWrittenOnlyForAChangeAndRemoved() {
    ShownView shown;
    // Grey 100 is background at threshold 1 and object at threshold 200.
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 600, 500, 100)));
    const std::filesystem::path path = shown.view->TempPath();
    QVERIFY(!std::filesystem::exists(path));  // nothing before the first paint

    shown.Grab();
    // Reads the file afresh at every call. While it does not exist the result is a null image, so
    // the comparison can simply be repeated until the delayed write is done.
    const auto shownInFile = [&path] { return QImage(QString::fromStdString(path.string()), "BMP"); };
    QTRY_COMPARE(shownInFile().size(), QSize(600, 500));
    // Read and write for the owner and nothing for group or others.
    QCOMPARE(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const QImage first = shownInFile();
    QCOMPARE(QColor(first.pixel(0, 0)), QColor(Qt::white));
    // Returns 0 when the file is missing, which cannot be mistaken for the number remembered from
    // the first write.
    const auto inode = [&path] {
      struct stat info {};
      return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto written = inode();

    shown.SetZoom(2.0f);
    shown.Grab();
    shown.view->horizontalScrollBar()->setValue(100);
    shown.Grab();
    // Long enough for a delayed rewrite to happen, if zooming or scrolling had asked for one.
    QTest::qWait(300);
    QCOMPARE(inode(), written);

    // Grey 100 now lies below the threshold, so the whole image changes from white to black and
    // the file has to follow.
    shown.document.SetThreshold(200.0f);
    QVERIFY(shown.view->Binarize());
    shown.Grab();
    QTRY_COMPARE(QColor(shownInFile().pixel(0, 0)), QColor(Qt::black));
    QVERIFY(inode() != written);
    QCOMPARE(shown.view->TempPath(), path);
    QCOMPARE(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Only the view is destroyed, while host and document live on, so the removal of the file is
    // the view's own doing.
    delete shown.view;
    QVERIFY(!std::filesystem::exists(path));
  }

  // The paint reads the working image itself: a temporary file that cannot
  // be written changes nothing on screen.
  void paintsFromMemoryWhateverTheTemporaryFile() {
    ShownView shown;
    QVERIFY(shown.Load(WriteFilledBmp(dir_, 6, 5, 100)));
    shown.SetZoom(4.0f);
    shown.Grab();
    QTRY_COMPARE(QImage(QString::fromStdString(shown.view->TempPath().string()), "BMP").size(), QSize(6, 5));
    std::filesystem::remove(shown.view->TempPath());
    // A file cannot be renamed over a directory, so each later attempt to replace the temporary
    // file fails.
    std::filesystem::create_directory(shown.view->TempPath());  // in the way of every rewrite
    shown.document.SetThreshold(200.0f);
    QVERIFY(shown.view->Binarize());
    const QImage shot = shown.Grab();
    QCOMPARE(QColor(shot.pixel(1, 1)), QColor(Qt::black));
    // At 400 % the 6 x 5 image covers 24 x 20 window pixels, so (23, 19) is its last one and (25,
    // 21) lies outside.
    QCOMPARE(QColor(shot.pixel(23, 19)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(25, 21)), shown.WindowColour());
    QTest::qWait(300);
    // After the time for a rewrite has passed, the directory is still there: the view has neither
    // replaced nor removed it.
    QVERIFY(std::filesystem::is_directory(shown.view->TempPath()));
    std::filesystem::remove(shown.view->TempPath());
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
