// Every dock shown at once, in both languages, at 1600 x 1000, 1200 x 750
// and 640 x 480: no dock is drawn over another, none is squeezed below what
// it needs (its contents scroll instead), the picture keeps room, and the
// window is the size asked for. Run under a real window manager by
// tools/wm_checks.sh; with SHOTS=folder it also writes what it saw there.
#include <QAbstractButton>
#include <QDockWidget>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QScrollArea>
#include <QtCharts/QChart>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "i18n/language.h"
#include "run/run_control.h"
#include "shell/compare_dialog.h"
#include "shell/history_dock.h"
#include "shell/image_view.h"
#include "shell/pixel_why_dock.h"
#include "shell_fixtures.h"

namespace ostrelo::test {
namespace {

// A blob with a hole: every dock has something to show.
std::vector<std::uint8_t> Blob(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x - width / 2.0) / (width * 0.4);
      const double dy = (y - height / 2.0) / (height * 0.4);
      const double r = dx * dx + dy * dy;
      if (r < 1 && r > 0.08) pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] = 0;
    }
  }
  return pixels;
}

// Every text the chart dock draws (titles, tick labels, legend) whole: not
// shortened to "...", inside its chart, and not cut by the dock's side.
QStringList CutChartTexts(CChartDock& dock) {
  QStringList cut;
  auto* scroll = qobject_cast<QScrollArea*>(dock.widget());
  for (QChart* chart : {dock.Chart(), dock.Histogram()}) {
    if (!chart->scene() || chart->scene()->views().isEmpty()) continue;
    QGraphicsView* view = chart->scene()->views().constFirst();
    if (!view->isVisible()) continue;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem* item : chart->scene()->items()) {
      QString text;
      if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) text = rich->toPlainText();
      if (auto* plain = dynamic_cast<QGraphicsSimpleTextItem*>(item)) text = plain->text();
      if (text.isEmpty() || !item->isVisible()) continue;
      const QRectF box = item->sceneBoundingRect();
      if (text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026))) {
        cut << QStringLiteral("\"%1\" shortened").arg(text);
      } else if (!shown.adjusted(-1, -1, 1, 1).contains(box)) {
        cut << QStringLiteral("\"%1\" outside its chart").arg(text);
      } else if (scroll) {
        const QRect inDock(view->viewport()->mapTo(scroll->viewport(), view->mapFromScene(box).boundingRect().topLeft()),
                           view->mapFromScene(box).boundingRect().size());
        if (inDock.left() < 0 || inDock.right() >= scroll->viewport()->width()) {
          cut << QStringLiteral("\"%1\" cut by the dock's side").arg(text);
        }
      }
    }
  }
  // The legend beside them: every series named, and tall enough for its lines.
  QLabel* legend = dock.Legend();
  for (QAbstractSeries* series : dock.Chart()->series()) {
    if (!legend->text().contains(series->name().toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")))) {
      cut << QStringLiteral("\"%1\" missing from the legend").arg(series->name());
    }
  }
  if (legend->height() < legend->heightForWidth(legend->width())) cut << QStringLiteral("the legend cut short");
  return cut;
}

QString Shots() { return qEnvironmentVariable("SHOTS"); }

void Save(QWidget& widget, const QString& name) {
  if (Shots().isEmpty()) return;
  QDir().mkpath(Shots());
  widget.grab().save(QDir(Shots()).filePath(name + QStringLiteral(".png")));
}

}  // namespace

class DockLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void docksShareTheWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("method");
    for (const char* language : {"es", "en"}) {
      for (const QSize size : {QSize(1600, 1000), QSize(1200, 750), QSize(640, 480)}) {
        QTest::addRow("%s %dx%d", language, size.width(), size.height())
            << QString::fromLatin1(language) << size << int(METHOD_AXIS_EUCLIDEAN);
      }
      // A thinning's chart has an axis on either side: the narrowest window.
      QTest::addRow("%s 640x480 thinning", language) << QString::fromLatin1(language) << QSize(640, 480)
                                                     << int(METHOD_ZHANG_SUEN);
    }
  }

  void docksShareTheWindow() {
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QFETCH(int, method);
    InstallCatalogues(language == QStringLiteral("en") ? Language::English : Language::Spanish);
    QTemporaryDir dir;
    auto app = StartProgram();
    QVERIFY(app);
    CMainFrame& frame = *app->MainFrame();
    QList<QDockWidget*> docks = {app->HistoryDock(), app->ChartDock(), app->Inspector()->Dock()};
    for (QDockWidget* dock : docks) dock->show();
    // A thinning's picture large enough that its object count needs six
    // digits, the longest labels its right axis draws.
    const int kSide = method == METHOD_ZHANG_SUEN ? 480 : 120;
    app->OpenFile(WriteGreyBmp(dir, QStringLiteral("blob.bmp"), kSide, kSide, Blob(kSide, kSide)));
    app->WaitForLoad();
    app->OnSelectMethod(method);
    // Into the distance stage: the chart and its histogram both drawn.
    app->OnStep();
    QVERIFY(QTest::qWaitFor([&] { return frame.Run().RunInProgress() && !frame.Run().StepInProgress(); }, 20000));
    for (int step = 0; step < 3; ++step) {
      app->OnStep();
      QVERIFY(QTest::qWaitFor([&] { return !frame.Run().StepInProgress(); }, 20000));
    }
    app->OnFastForward();
    QVERIFY(QTest::qWaitFor([&] { return !frame.Run().StepInProgress(); }, 20000));
    QTest::mouseClick(frame.View().viewport(), Qt::LeftButton, {}, QPoint(30, 60));

    frame.showNormal();
    frame.resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(frame.size(), size, 5000);
    QTest::qWait(300);
    app->ChartDock()->Refresh();
    QTest::qWait(200);  // the chart lays its new axes out

    // The window could be made this small: its docks ask no more than it has.
    const QSize least = frame.minimumSizeHint().expandedTo(frame.minimumSize());
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
             qPrintable(QStringLiteral("needs %1 x %2").arg(least.width()).arg(least.height())));
    for (QDockWidget* dock : docks) {
      QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
      const QSize needs = dock->minimumSizeHint();
      QVERIFY2(dock->width() >= needs.width() && dock->height() >= needs.height(),
               qPrintable(QStringLiteral("%1 is %2 x %3, needs %4 x %5")
                              .arg(dock->objectName())
                              .arg(dock->width())
                              .arg(dock->height())
                              .arg(needs.width())
                              .arg(needs.height())));
      for (QDockWidget* other : docks) {
        if (other != dock) {
          QVERIFY2(!dock->geometry().intersects(other->geometry()),
                   qPrintable(dock->objectName() + QStringLiteral(" over ") + other->objectName()));
        }
      }
      QVERIFY(!dock->geometry().intersects(frame.View().geometry()));
    }
    QVERIFY(frame.View().viewport()->width() >= 100);
    const QString name = QStringLiteral("docks-%1-%2x%3%4")
                             .arg(language)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(method == METHOD_ZHANG_SUEN ? QStringLiteral("-thinning") : QString());
    Save(frame, name);
    const QStringList cut = CutChartTexts(*app->ChartDock());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    if (size == QSize(1200, 750) && method == METHOD_AXIS_EUCLIDEAN) {
      // The dialogs too, once per language.
      app->OnCommand(ID_COMPARE_METHODS);
      CCompareDialog* compare = app->CompareDialog();
      QVERIFY(compare);
      QVERIFY(QTest::qWaitFor([&] { return compare->HasResults(); }, 30000));
      QVERIFY(compare->SaveButton()->isEnabled());
      QTest::qWait(300);  // laid out and painted as the user sees it
      Save(*compare, QStringLiteral("compare-%1").arg(language));
      compare->close();
    }
    frame.close();
    InstallCatalogues(Language::Spanish);
  }
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::DockLayoutTest)
#include "dock_layout_test.moc"
