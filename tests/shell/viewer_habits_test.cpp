// What people expect of an image viewer: Ctrl+wheel zooms around the
// pointer, the menu's zoom around the view's centre, fit and 100%; keys typed
// into the threshold box stay there; English has the usual Ctrl+O and Ctrl+S.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>
#include <QtTest>

#include "i18n/language.h"
#include "shell/image_view.h"
#include "shell_fixtures.h"

namespace ostrelo::test {
namespace {

// The image pixel under a viewport point, fractional.
QPointF ImagePointAt(const CImageView& view, QPointF at) {
  return {view.ScrollX() + at.x() / view.Zoom(), view.ScrollY() + at.y() / view.Zoom()};
}

QAction* ZoomItem(CSkeletonApp& app, const QString& text) {
  for (QAction* menu : app.MainFrame()->menuBar()->actions()) {
    if (menu->text() != QStringLiteral("&Zoom")) continue;
    for (QAction* item : menu->menu()->actions()) {
      if (item->text() == text) return item;
    }
  }
  return nullptr;
}

}  // namespace

class ViewerHabitsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_dir = std::make_unique<QTemporaryDir>(); }

  void zoomKeepsThePointerOrTheCentreStill() {
    auto app = Opened();
    QVERIFY(app);
    CImageView& view = app->MainFrame()->View();
    app->OnZoom(2.0f);
    // Ctrl+wheel: the pixel under the pointer stays under it, to a pixel.
    const QPointF pointer(view.viewport()->width() * 0.75, view.viewport()->height() * 0.6);
    const QPointF before = ImagePointAt(view, pointer);
    QWheelEvent wheel(pointer, view.viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QVERIFY(view.Zoom() > 2.0f);
    QVERIFY((ImagePointAt(view, pointer) - before).manhattanLength() <= 2.0);
    // The menu's "Acercar": the centre stays.
    const QPointF centre(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
    const QPointF middle = ImagePointAt(view, centre);
    QAction* zoomIn = ZoomItem(*app, QStringLiteral("Acercar"));
    QVERIFY(zoomIn);
    QCOMPARE(zoomIn->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    zoomIn->trigger();
    QVERIFY((ImagePointAt(view, centre) - middle).manhattanLength() <= 2.0);
    // Fit: the whole picture in the view; 100%: one pixel a pixel.
    ZoomItem(*app, QStringLiteral("Ajustar a la ventana"))->trigger();
    QVERIFY(kSide * view.Zoom() <= view.viewport()->width() && kSide * view.Zoom() <= view.viewport()->height());
    QVERIFY(kSide * view.Zoom() >= std::min(view.viewport()->width(), view.viewport()->height()) - 1);
    QAction* actual = ZoomItem(*app, QStringLiteral("Tamaño real (100%)"));
    QCOMPARE(actual->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    actual->trigger();
    QCOMPARE(view.Zoom(), 1.0f);
  }

  // Ctrl+A in the box selects its text; it does not open a file.
  void keysTypedInTheThresholdBoxStayThere() {
    auto app = Opened();
    QVERIFY(app);
    ScriptedFileChooser chooser;
    app->SetFileChooser(chooser.Bind());
    QLineEdit* box = app->MainFrame()->ValueBox();
    QVERIFY(box->isEnabled());
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::qWait(100);
    QVERIFY(chooser.presets.empty());
    QCOMPARE(box->selectedText(), box->text());
  }

  void englishHasTheUsualFileShortcuts() {
    InstallCatalogues(Language::English);
    auto app = StartProgram();
    InstallCatalogues(Language::Spanish);
    QVERIFY(app);
    QCOMPARE(app->MenuAction(ID_OPEN_BMP)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(app->MenuAction(ID_SAVE_IMAGE_AS)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    auto spanish = std::unique_ptr<CSkeletonApp>();
    app.reset();
    spanish = StartProgram();
    QVERIFY(spanish);
    QCOMPARE(spanish->MenuAction(ID_OPEN_BMP)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(spanish->MenuAction(ID_SAVE_IMAGE_AS)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  }

 private:
  static constexpr int kSide = 300;

  std::unique_ptr<CSkeletonApp> Opened() {
    auto app = StartProgram();
    if (!app) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = 0;
    app->OpenFile(WriteGreyBmp(*m_dir, QStringLiteral("dots.bmp"), kSide, kSide, pixels));
    app->WaitForLoad();
    return app;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::ViewerHabitsTest)
#include "viewer_habits_test.moc"
