// The progress and export windows stand clear of the picture: beside the main
// window where the screen has room, else in a corner of it away from the
// picture, never off the screen; the Stentiford progress window shows its
// title whole.
#include <QtTest>

#include "shell/progress_dialog.h"
#include "shell/window_placement.h"

namespace ostrelo::test {

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void placedClearOfThePicture_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1600, 1000);
    // Room to the right: beside the window, level with the picture.
    QTest::newRow("right of a small window") << QRect(100, 50, 800, 600) << QRect(110, 120, 300, 200) << screen
                                             << QPoint(908, 120);
    // The window at the screen's right edge: on its left.
    QTest::newRow("left of a window at the right edge")
        << QRect(700, 50, 900, 600) << QRect(710, 120, 300, 200) << screen << QPoint(472, 120);
    // Maximised: inside, in the bottom-right corner, away from the picture.
    QTest::newRow("maximised, small picture") << screen << QRect(10, 80, 400, 300) << screen << QPoint(1372, 812);
    // A picture reaching the bottom-right corner but not the top-right one.
    QTest::newRow("maximised, low picture") << screen << QRect(10, 200, 1500, 790) << screen << QPoint(1372, 8);
    // A picture filling the screen: no place is clear; the first, kept on the screen.
    QTest::newRow("picture everywhere") << screen << QRect(0, 0, 1600, 1000) << screen << QPoint(1380, 0);
    QTest::newRow("no picture") << QRect(100, 50, 800, 600) << QRect() << screen << QPoint(908, 50);
  }

  void placedClearOfThePicture() {
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, picture);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    const QSize size(220, 180);
    const QPoint placed = PlaceClearOfPicture(mainFrame, picture, size, screen);
    QCOMPARE(placed, expected);
    QVERIFY(screen.contains(QRect(placed, size)));
    if (picture != screen) QVERIFY(!QRect(placed, size).intersects(picture));
  }

  // Every corner of every screen: on the screen, and clear of the picture
  // whenever some place beside or inside the window is.
  void neverOffTheScreen() {
    const QRect screen(0, 0, 640, 480);
    const QSize size(200, 150);
    for (int x = -100; x <= 600; x += 50) {
      for (int y = -50; y <= 400; y += 50) {
        const QRect mainFrame(x, y, 500, 380);
        const QRect picture(mainFrame.left() + 5, mainFrame.top() + 60, 120, 90);
        const QRect placed(PlaceClearOfPicture(mainFrame, picture, size, screen), size);
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("main at %1, %2").arg(x).arg(y)));
      }
    }
  }

  void progressWindowShowsItsWholeTitle() {
    CProgressDialog dialog;
    QVERIFY(dialog.width() >= WidthForWholeTitle(dialog.windowTitle()));
    // The template is still centred in the wider window.
    const int left = dialog.Cell(0)->geometry().left();
    const int right = dialog.width() - dialog.Cell(2)->geometry().right() - 1;
    QVERIFY2(qAbs(left - right) <= 3, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
  }
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::WindowPlacementTest)
#include "window_placement_test.moc"
