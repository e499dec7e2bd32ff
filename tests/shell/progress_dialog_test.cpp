// CProgressDialog and CStaticColor: the window's look and layout, what each
// cell value paints, ShowTemplate's show and hide rules, and how a run shows
// the window beside the main one.
#include "shell/progress_dialog.h"

#include <QLabel>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <optional>

#include "core/pixel_values.h"
#include "shell/main_frame.h"
#include "shell/qt_ui_port.h"
#include "shell/window_placement.h"

using namespace ostrelo;

namespace {

constexpr int kCell = 48;
constexpr int kMargin = 8;  // a band inside the fill that the letter never reaches

enum class Shows { Black, White, Letter, Nothing };

// Stentiford's first and third templates: a white cell above a black centre
// and a black one below; a black cell above a black centre and a white one below.
constexpr Template kFirstTemplate = {10, 255, 10, 10, 0, 10, 10, 0, 10};
constexpr Template kThirdTemplate = {10, 0, 10, 10, 0, 10, 10, 255, 10};

Template Filled(std::uint8_t value) {
  Template cells;
  cells.fill(value);
  return cells;
}

// An update goes through a zero-time timer and then an update request, so one
// round of events is not enough to see its paint.
void DeliverPendingPaints() {
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

bool IsDark(QRgb pixel) { return qGray(pixel) < 128; }

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

Q_DECLARE_METATYPE(Shows)

class ProgressDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Window updates then wait for no idle pause, so processing events delivers them.
  void initTestCase() { qputenv("QT_QPA_UPDATE_IDLE_TIME", "0"); }

  void toolWindowWithoutCloseButtonCreatedHidden() {
    CProgressDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Progreso del algoritmo..."));
    QVERIFY(!dialog.isVisible());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    // 137 x 110 dialog units, wider where the title needs it to show whole.
    QCOMPARE(dialog.size(), QSize(std::max(205, WidthForWholeTitle(dialog.windowTitle())), 179));
  }

  // A window manager may still draw a close button; neither it nor Escape
  // may take the window away in the middle of a run.
  void userCannotCloseIt() {
    CProgressDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.close());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.hide();
    QVERIFY(!dialog.isVisible());
  }

  void labelAndCellsAreLaidOut() {
    CProgressDialog dialog;
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    const auto plantilla = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
      return label->text() == QStringLiteral("Plantilla");
    });
    QVERIFY(plantilla != labels.end());
    QCOMPARE((*plantilla)->alignment(), Qt::AlignCenter);
    QCOMPARE((*plantilla)->frameShadow(), QFrame::Sunken);
    // 7, 7, 123 x 11 dialog units, all moved right by half of what the
    // title widened the window by.
    const int shift = (dialog.width() - 205) / 2;
    QCOMPARE((*plantilla)->geometry(), QRect(10 + shift, 11, 184, 18));
    for (int k = 0; k < 9; ++k) {
      const QRect expected(shift + 32 + kCell * (k % 3), 32 + kCell * (k / 3), kCell, kCell);
      QCOMPARE(dialog.Cell(k)->geometry(), expected);
      QCOMPARE(dialog.Cell(k)->Color(), PIXEL_OBJECT);
    }
  }

  void cellPaintsByValue_data() {
    QTest::addColumn<std::optional<int>>("value");  // none: as constructed
    QTest::addColumn<Shows>("shows");
    QTest::newRow("before any template") << std::optional<int>() << Shows::Black;
    QTest::newRow("object 0") << std::optional<int>(PIXEL_OBJECT) << Shows::Black;
    QTest::newRow("background 255") << std::optional<int>(PIXEL_BACKGROUND) << Shows::White;
    QTest::newRow("any 10") << std::optional<int>(CELL_ANY) << Shows::Letter;
    QTest::newRow("marked 50") << std::optional<int>(PIXEL_MARKED) << Shows::Nothing;
    QTest::newRow("1") << std::optional<int>(1) << Shows::Nothing;
  }
  void cellPaintsByValue() {
    QFETCH(std::optional<int>, value);
    QFETCH(Shows, shows);
    CProgressDialog dialog;
    dialog.show();
    if (value) dialog.ShowTemplate(Filled(static_cast<std::uint8_t>(*value)));
    const QImage cell = dialog.grab(dialog.Cell(4)->geometry()).toImage();
    const QRgb background = dialog.palette().color(QPalette::Window).rgb();
    QVERIFY(!IsDark(background));

    // The border is the cell's own; the ring inside it is never filled.
    for (int i = 0; i < kCell; ++i) {
      QVERIFY(IsDark(cell.pixel(i, 0)) && IsDark(cell.pixel(0, i)));
      QVERIFY(IsDark(cell.pixel(i, kCell - 1)) && IsDark(cell.pixel(kCell - 1, i)));
    }
    for (int i = 1; i < kCell - 1; ++i) {
      QCOMPARE(cell.pixel(i, 1), background);
      QCOMPARE(cell.pixel(1, i), background);
      QCOMPARE(cell.pixel(i, kCell - 2), background);
      QCOMPARE(cell.pixel(kCell - 2, i), background);
    }

    const QRect inside(2, 2, kCell - 4, kCell - 4);
    const QRect letterArea = inside.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    bool letterInk = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QRgb pixel = cell.pixel(x, y);
        switch (shows) {
          case Shows::Black:
            QCOMPARE(pixel, qRgb(0, 0, 0));
            break;
          case Shows::White:
            QCOMPARE(pixel, qRgb(255, 255, 255));
            break;
          case Shows::Nothing:
            QCOMPARE(pixel, background);
            break;
          case Shows::Letter:
            if (!letterArea.contains(x, y)) QCOMPARE(pixel, background);
            letterInk = letterInk || IsDark(pixel);
            break;
        }
      }
    }
    QCOMPARE(letterInk, shows == Shows::Letter);
  }

  void paintingTheLetterAsksForNoFurtherPaint() {
    CProgressDialog dialog;
    dialog.show();
    DeliverPendingPaints();  // the first paint of the window
    CStaticColor* cell = dialog.Cell(4);
    cell->SetColor(CELL_ANY);
    PaintCounter counter;
    cell->installEventFilter(&counter);
    cell->repaint();
    DeliverPendingPaints();
    QCOMPARE(counter.paints, 1);
  }

  void showTemplateShowsHidesAndKeepsValues_data() {
    QTest::addColumn<bool>("dialogShown");
    QTest::newRow("dialog hidden") << false;
    QTest::newRow("dialog shown") << true;
  }
  void showTemplateShowsHidesAndKeepsValues() {
    QFETCH(bool, dialogShown);
    CProgressDialog dialog;
    dialog.setVisible(dialogShown);
    const auto expectCells = [&](bool hidden, const Template& values) {
      for (int k = 0; k < 9; ++k) {
        QCOMPARE(dialog.Cell(k)->isHidden(), hidden);
        QCOMPARE(dialog.Cell(k)->Color(), values[static_cast<std::size_t>(k)]);
      }
      QCOMPARE(dialog.isVisible(), dialogShown);
    };

    DeliverPendingPaints();
    PaintCounter counter;
    dialog.Cell(0)->installEventFilter(&counter);
    dialog.ShowTemplate(kFirstTemplate);
    DeliverPendingPaints();
    QCOMPARE(counter.paints > 0, dialogShown);  // the new values reach the screen
    expectCells(/*hidden=*/false, kFirstTemplate);
    if (QTest::currentTestFailed()) return;
    dialog.ShowTemplate(std::nullopt);
    expectCells(/*hidden=*/true, kFirstTemplate);
    if (QTest::currentTestFailed()) return;
    dialog.ShowTemplate(kThirdTemplate);
    expectCells(/*hidden=*/false, kThirdTemplate);
  }

  // A run shows the window as a tool window of the main one: transient for
  // it, which window managers keep above it, and refusing the keyboard, which
  // stays with the main window that drives the run. (This platform activates
  // every window it shows; tools/wm_checks.sh tries both under a real one.)
  void runShowsItAsAToolWindowOfTheMainOne() {
    CMainFrame frame;
    QVERIFY(frame.LoadFrame());
    frame.show();
    CProgressDialog& dialog = frame.ProgressDialog();
    QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&frame));

    frame.Port().ShowProgressDialog(true);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowHandle()->transientParent(), frame.windowHandle());
    QCOMPARE(dialog.windowHandle()->type(), Qt::Tool);
    QVERIFY(dialog.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(dialog.testAttribute(Qt::WA_ShowWithoutActivating));
    frame.Port().ShowProgressDialog(false);
    QVERIFY(!dialog.isVisible());
  }

  // Minimised by the user during one run, the window comes back with the next.
  void runRestoresItOnceMinimised() {
    CMainFrame frame;
    QVERIFY(frame.LoadFrame());
    frame.show();
    CProgressDialog& dialog = frame.ProgressDialog();
    frame.Port().ShowProgressDialog(true);
    dialog.setWindowState(Qt::WindowMinimized);  // as the window manager's button does
    frame.Port().ShowProgressDialog(false);       // the run ends

    frame.Port().ShowProgressDialog(true);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isMinimized());
  }
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
