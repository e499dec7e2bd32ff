// Closing the window at every point of a run, for every method: the close
// and the program's end must return (the watchdog aborts the process if one
// hangs), leave no run, end box or progress window behind, and remove the
// temporary file.
//
// Where the test must catch the worker mid-way it gives the command and
// closes at once, without running the event loop in between: the worker
// cannot then have been served any window request, so it is still computing
// or waiting for the window, whichever it reached first.
#include <QMessageBox>
#include <QtTest>

#include "run_driver.h"
#include "shell/image_view.h"
#include "shell/progress_dialog.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

enum class Point {
  kPaused,           // waiting at a pause after its first published step
  kComputing,        // a Step released, the step not yet shown
  kFastForwarding,   // running on without pauses
  kEndBoxOpen,       // the run has ended and waits for its end box
  kStopping,         // Stop given, the worker not yet ended
  kPainting,         // closed from inside a paint of the view during a run
};

// Large enough that a released step or a fast forward is still under way
// when the window closes; small enough for the runs that must end first.
constexpr int kLargeSide = 200;
constexpr int kSmallSide = 12;

// A black square with a one-pixel white frame.
Pixels Square(int side) {
  Pixels pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 255);
  for (int r = 1; r < side - 1; ++r) {
    for (int c = 1; c < side - 1; ++c) pixels[static_cast<std::size_t>(r * side + c)] = 0;
  }
  return pixels;
}

// Closes the frame from inside the next paint of the view's viewport, then
// lets that paint go on.
class CloseInsidePaint : public QObject {
 public:
  explicit CloseInsidePaint(CMainFrame& frame) : frame_(frame) {}
  bool closedInsidePaint = false;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint && !closedInsidePaint) {
      closedInsidePaint = true;
      frame_.close();
    }
    return false;
  }

 private:
  CMainFrame& frame_;
};

}  // namespace

Q_DECLARE_METATYPE(Point)

class ShutdownTest : public QObject {
  Q_OBJECT

 private slots:
  void closingAtAnyPointOfARunEndsCleanly_data();
  void closingAtAnyPointOfARunEndsCleanly();

 private:
  Watchdog m_watchdog;
};

void ShutdownTest::closingAtAnyPointOfARunEndsCleanly_data() {
  QTest::addColumn<int>("methodItem");
  QTest::addColumn<int>("method");
  QTest::addColumn<Point>("point");
  const std::array<std::pair<const char*, Point>, 6> points{{
      {"paused", Point::kPaused},
      {"computing", Point::kComputing},
      {"fast-forwarding", Point::kFastForwarding},
      {"end box open", Point::kEndBoxOpen},
      {"between Stop and the worker's end", Point::kStopping},
      {"while a paint is under way", Point::kPainting},
  }};
  const std::array<std::tuple<const char*, int, int>, 5> methods{{
      {"Stentiford", ID_METHOD_STENTIFORD, METHOD_STENTIFORD},
      {"4-vecindad", ID_METHOD_AXIS_CITYBLOCK, METHOD_AXIS_CITYBLOCK},
      {"8-vecindad", ID_METHOD_AXIS_CHESSBOARD, METHOD_AXIS_CHESSBOARD},
      {"Euclídeo", ID_METHOD_AXIS_EUCLIDEAN, METHOD_AXIS_EUCLIDEAN},
      {"Zhang Suen", ID_METHOD_ZHANG_SUEN, METHOD_ZHANG_SUEN},
  }};
  for (const auto& [methodName, item, method] : methods) {
    for (const auto& [pointName, point] : points) {
      QTest::addRow("%s, %s", methodName, pointName) << item << method << point;
    }
  }
}

void ShutdownTest::closingAtAnyPointOfARunEndsCleanly() {
  QFETCH(int, methodItem);
  QFETCH(int, method);
  QFETCH(Point, point);
  m_watchdog.SetReplayNote(QTest::currentDataTag());

  ScriptedProgram program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  RunControl& run = program.Run();
  program.Command(methodItem);
  QCOMPARE(run.SelectedMethod(), method);

  const bool large = point == Point::kComputing || point == Point::kFastForwarding ||
                     point == Point::kStopping || point == Point::kPainting;
  const int side = large ? kLargeSide : kSmallSide;
  program.WillChoose(WriteGreyBmp(program.Dir(), QStringLiteral("square.bmp"), side, side, Square(side)));
  program.Command(ID_OPEN_BMP);
  QVERIFY(program.Document().HasImage());
  // The view has painted, so there is a temporary file to remove.
  const Path temp = frame.View().TempPath();
  QVERIFY(WaitFor([&] { return std::filesystem::exists(temp); }));

  program.Command(ID_STEP);
  QVERIFY(WaitFor([&] { return RunEvents::Iniciado(run).IsSet(); }));

  CloseInsidePaint closer(frame);
  switch (point) {
    case Point::kPaused:
      program.Command(ID_STEP);
      QVERIFY(WaitFor([&] { return run.PublishCount() == 1 && !RunEvents::Avanzar(run).IsSet(); }));
      QVERIFY(Settle(run, m_watchdog));
      QVERIFY(run.RunInProgress());
      break;
    case Point::kComputing:
      program.Command(ID_STEP);
      break;
    case Point::kFastForwarding:
      program.Command(ID_FAST_FORWARD);
      QVERIFY(RunEvents::AvanzarFinal(run).IsSet());
      break;
    case Point::kEndBoxOpen:
      // The medial axis pauses at its stage boundaries even under fast forward.
      QVERIFY(WaitFor([&] {
        if (!OpenMessageBoxes().isEmpty()) return true;
        if (RunEvents::Iniciado(run).IsSet() && !RunEvents::AvanzarFinal(run).IsSet()) program.Command(ID_FAST_FORWARD);
        return false;
      }));
      QVERIFY(!RunEvents::Iniciado(run).IsSet());
      break;
    case Point::kStopping:
      program.Command(ID_STEP);
      program.Command(ID_STOP);
      // Ending needs the window, which has not run since: the worker is still going.
      QVERIFY(RunEvents::Iniciado(run).IsSet());
      QVERIFY(RunEvents::Detener(run).IsSet());
      break;
    case Point::kPainting:
      program.Command(ID_FAST_FORWARD);
      frame.View().viewport()->installEventFilter(&closer);
      m_watchdog.Arm("closing inside a paint");
      frame.View().RedrawNow();
      m_watchdog.Disarm();
      QVERIFY(closer.closedInsidePaint);
      break;
  }

  m_watchdog.Arm("closing the window");
  frame.close();
  m_watchdog.Disarm();
  QVERIFY(!frame.isVisible());
  QVERIFY(!run.RunInProgress());
  QVERIFY(!frame.ProgressDialog().isVisible());
  QVERIFY(WaitFor([] { return OpenMessageBoxes().isEmpty(); }));

  m_watchdog.Arm("ending the program");
  program.End();
  m_watchdog.Disarm();
  QVERIFY(!std::filesystem::exists(temp));
}

QTEST_MAIN(ShutdownTest)
#include "shutdown_test.moc"
