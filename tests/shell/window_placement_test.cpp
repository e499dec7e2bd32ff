// The progress and export windows stand clear of the picture: beside the main
// window where the screen has room, else in a corner of it away from the
// picture, never off the screen; the Stentiford progress window shows its
// title whole.
#include <QDialog>
#include <QScreen>
#include <QtTest>

#include "shell/progress_dialog.h"
#include "shell/window_placement.h"

namespace ostrelo::test {

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void placedClearOfThePicture_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("view");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QPoint>("expected");
    // Room to the right: beside the window, level with the picture.
    QTest::newRow("right of a small window")
        << QRect(100, 50, 800, 600) << QRect(105, 110, 600, 500) << QRect(105, 110, 300, 200) << QPoint(908, 110);
    // The window at the screen's right edge: on its left.
    QTest::newRow("left of a window at the right edge")
        << QRect(700, 50, 900, 600) << QRect(705, 110, 600, 500) << QRect(705, 110, 300, 200) << QPoint(472, 110);
    // Filling the screen: inside the view, in its bottom-right corner, over
    // neither the picture nor the docks beside the view.
    QTest::newRow("maximised, small picture")
        << QRect(0, 0, 1600, 1000) << QRect(5, 60, 1200, 900) << QRect(5, 60, 400, 300) << QPoint(977, 772);
    // A picture reaching the view's bottom-right corner but not its top-right one.
    QTest::newRow("maximised, low picture")
        << QRect(0, 0, 1600, 1000) << QRect(5, 60, 1200, 900) << QRect(5, 300, 1200, 660) << QPoint(977, 68);
    // A picture filling the view: no place is clear; the first, kept on the screen.
    QTest::newRow("picture everywhere")
        << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000) << QPoint(1380, 0);
    QTest::newRow("no picture") << QRect(100, 50, 800, 600) << QRect(105, 110, 600, 500) << QRect() << QPoint(908, 110);
  }

  void placedClearOfThePicture() {
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, view);
    QFETCH(QRect, picture);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(220, 180);
    const QPoint placed = PlaceClearOfPicture(mainFrame, {view, picture}, size, screen);
    QCOMPARE(placed, expected);
    QVERIFY(screen.contains(QRect(placed, size)));
    if (picture != screen) QVERIFY(!QRect(placed, size).intersects(picture));
    // Inside the window it stays over the view, off the docks beside it.
    if (mainFrame.contains(QRect(placed, size))) QVERIFY(view.contains(QRect(placed, size)));
  }

  // Wherever the window stands, even partly off the screen: on the screen.
  void neverOffTheScreen() {
    const QRect screen(0, 0, 640, 480);
    const QSize size(200, 150);
    for (int x = -100; x <= 600; x += 50) {
      for (int y = -50; y <= 400; y += 50) {
        const QRect mainFrame(x, y, 500, 380);
        const QRect view(mainFrame.left() + 5, mainFrame.top() + 60, 300, 300);
        const QRect picture(view.topLeft(), QSize(120, 90));
        const QRect placed(PlaceClearOfPicture(mainFrame, {view, picture}, size, screen), size);
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("main at %1, %2").arg(x).arg(y)));
      }
    }
  }

  // A dialog asking more than the screen has is made to fit it, whole.
  void dialogsFitTheScreen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize wanted : {QSize(300, 200), available.size() * 2}) {
      QDialog dialog;
      ResizeWithinScreen(dialog, wanted);
      QVERIFY(dialog.width() <= wanted.width() && dialog.height() <= wanted.height());
      QVERIFY2(available.contains(dialog.geometry()),
               qPrintable(QStringLiteral("%1 x %2 at %3, %4").arg(dialog.width()).arg(dialog.height())
                              .arg(dialog.x()).arg(dialog.y())));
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
