// The automatic threshold: the "Auto" button beside the slider and Acciones >
// "Umbral automático" set the slider to Otsu's threshold of the loaded
// picture, where the slider itself could be moved and a picture is loaded.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QtTest>

#include "shell_fixtures.h"
#include "run/run_control.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

// Levels 40 and 200 around a 3 x 3 block of 40: the split is after 40, so
// Otsu's threshold is 41 and the block plus the two dark corners are object.
const std::vector<std::uint8_t> kTwoLevels = {
    40,  200, 200, 200, 200,  //
    200, 40,  40,  40,  200,  //
    200, 40,  40,  40,  200,  //
    200, 40,  40,  40,  200,  //
    200, 200, 200, 200, 40,   //
};
constexpr int kOtsuThreshold = 41;

std::vector<std::uint8_t> Thresholded(const std::vector<std::uint8_t>& levels, int threshold) {
  std::vector<std::uint8_t> working;
  for (const std::uint8_t level : levels) {
    const bool background = threshold >= 0 ? level >= threshold : level < -threshold;
    working.push_back(background ? 255 : 0);
  }
  return working;
}

enum class Giver { kButton, kMenu };

void GiveAuto(CSkeletonApp& app, Giver giver) {
  if (giver == Giver::kButton) {
    QTest::mouseClick(app.MainFrame()->AutoThresholdButton(), Qt::LeftButton);
  } else {
    app.MenuAction(ID_AUTO_THRESHOLD)->trigger();
  }
  // The slider's new threshold is applied on another thread.
  app.MainFrame()->SettleThreshold();
}

}  // namespace

class AutoThresholdTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }
  void cleanup() {
    for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  }

  void setsTheSliderToOtsusThreshold_data();
  void setsTheSliderToOtsusThreshold();
  void keepsTheSenseOfANegativeThreshold();
  void followsTheSliderInEveryState_data();
  void followsTheSliderInEveryState();
  void stepsAsideWhereTheToolbarNeedsTheRoom();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void AutoThresholdTest::setsTheSliderToOtsusThreshold_data() {
  QTest::addColumn<Giver>("giver");
  QTest::newRow("button") << Giver::kButton;
  QTest::newRow("menu") << Giver::kMenu;
}

void AutoThresholdTest::setsTheSliderToOtsusThreshold() {
  QFETCH(Giver, giver);
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  app->OpenFile(WriteGreyBmp(*dir_, QStringLiteral("two.bmp"), 5, 5, kTwoLevels));
  app->WaitForLoad();
  // Loading keeps the start threshold: only black would be object.
  QCOMPARE(frame.ThresholdSlider()->value(), 1);
  QCOMPARE(*frame.Document().WorkingImage(), Thresholded(kTwoLevels, 1));

  GiveAuto(*app, giver);
  QCOMPARE(frame.ThresholdSlider()->value(), kOtsuThreshold);
  QCOMPARE(frame.ValueBox()->text(), QString::number(kOtsuThreshold));
  QCOMPARE(frame.Document().Threshold(), float(kOtsuThreshold));
  QCOMPARE(*frame.Document().WorkingImage(), Thresholded(kTwoLevels, kOtsuThreshold));
  QCOMPARE(frame.StatusText(), kLoadedText);
}

void AutoThresholdTest::keepsTheSenseOfANegativeThreshold() {
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  app->OpenFile(WriteGreyBmp(*dir_, QStringLiteral("two.bmp"), 5, 5, kTwoLevels));
  app->WaitForLoad();
  frame.ThresholdSlider()->setValue(-7);  // bright parts are the object
  GiveAuto(*app, Giver::kButton);
  QCOMPARE(frame.ThresholdSlider()->value(), -kOtsuThreshold);
  QCOMPARE(*frame.Document().WorkingImage(), Thresholded(kTwoLevels, -kOtsuThreshold));
}

// What happens before Auto, and whether the slider and the button can be used.
enum class Before { kNothing, kLoad, kFailedLoadOnly, kFailedLoadAfterLoad, kStart, kStep, kFinish, kRestart };

void AutoThresholdTest::followsTheSliderInEveryState_data() {
  QTest::addColumn<Before>("before");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("idle") << Before::kNothing << false;
  QTest::newRow("loaded") << Before::kLoad << true;
  QTest::newRow("load failed, nothing loaded") << Before::kFailedLoadOnly << false;
  QTest::newRow("load failed, a picture kept") << Before::kFailedLoadAfterLoad << true;
  QTest::newRow("run started") << Before::kStart << false;
  QTest::newRow("run computing") << Before::kStep << false;
  QTest::newRow("run finished") << Before::kFinish << false;
  QTest::newRow("restarted") << Before::kRestart << true;
}

void AutoThresholdTest::followsTheSliderInEveryState() {
  QFETCH(Before, before);
  QFETCH(bool, enabled);
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  RunControl& run = frame.Run();
  if (before != Before::kNothing && before != Before::kFailedLoadOnly) {
    app->OpenFile(WriteGreyBmp(*dir_, QStringLiteral("two.bmp"), 5, 5, kTwoLevels));
    app->WaitForLoad();
  }
  if (before == Before::kFailedLoadOnly || before == Before::kFailedLoadAfterLoad) {
    app->OpenFile(WriteNotBmp(*dir_, QStringLiteral("not.bmp")));
    app->WaitForLoad();
  }
  if (before >= Before::kStart) {
    app->OnStep();
    QTRY_VERIFY(run.RunInProgress() && !run.StepInProgress());
  }
  if (before == Before::kStep) app->OnStep();  // the worker may still compute when Auto comes
  if (before >= Before::kFinish) {
    app->OnFastForward();
    QTRY_VERIFY(!run.RunInProgress());
    for (QMessageBox* box : OpenMessageBoxes()) box->accept();
  }
  if (before == Before::kRestart) app->OnRestart();

  QCOMPARE(frame.AutoThresholdButton()->isEnabled(), enabled);
  QCOMPARE(frame.ThresholdSlider()->isEnabled(), enabled || before == Before::kFailedLoadOnly);
  QVERIFY(app->MenuAction(ID_AUTO_THRESHOLD)->isEnabled());  // menu items stay enabled; the guard refuses

  const std::optional<std::vector<std::uint8_t>> working = frame.Document().WorkingImage();
  GiveAuto(*app, Giver::kMenu);
  GiveAuto(*app, Giver::kButton);
  QCOMPARE(frame.ThresholdSlider()->value(), enabled ? kOtsuThreshold : 1);
  if (!enabled && before != Before::kStep) QCOMPARE(frame.Document().WorkingImage(), working);
  app->OnStop();
}

void AutoThresholdTest::stepsAsideWhereTheToolbarNeedsTheRoom() {
  const auto app = StartProgram();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QPushButton* button = frame.AutoThresholdButton();
  const auto overlapsToolbar = [&] {
    const QWidget* restart = frame.ToolBar()->widgetForAction(frame.SlotAction(kToolbarSlotCount - 1));
    return QRect(restart->mapTo(&frame, QPoint(0, 0)), restart->size()).intersects(button->geometry());
  };
  frame.resize(800, 400);
  QTRY_COMPARE(frame.width(), 800);
  QVERIFY(button->isVisibleTo(&frame));
  QVERIFY(!overlapsToolbar());
  // The slider grows left into the room the toolbar leaves, and the button moves with it.
  const int growth = frame.ThresholdSlider()->width() - kThresholdSliderPlace.width;
  QVERIFY(growth >= 0);
  QCOMPARE(frame.width() - button->geometry().left(), kAutoThresholdPlace.fromRight + growth);
  QVERIFY(button->geometry().right() < frame.ThresholdLabel()->geometry().left());

  frame.resize(1, 400);  // as narrow as the window goes
  QTRY_VERIFY(!button->isVisibleTo(&frame));
  QVERIFY(overlapsToolbar());
  app->OpenFile(WriteGreyBmp(*dir_, QStringLiteral("two.bmp"), 5, 5, kTwoLevels));
  app->WaitForLoad();
  GiveAuto(*app, Giver::kMenu);
  QCOMPARE(frame.ThresholdSlider()->value(), kOtsuThreshold);

  frame.addToolBar(Qt::LeftToolBarArea, frame.ToolBar());  // docked at the side: room again
  QTRY_VERIFY(button->isVisibleTo(&frame));
  frame.addToolBar(Qt::TopToolBarArea, frame.ToolBar());
  QTRY_VERIFY(!button->isVisibleTo(&frame));
}

QTEST_MAIN(AutoThresholdTest)
#include "auto_threshold_test.moc"
