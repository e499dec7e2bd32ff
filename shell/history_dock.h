// The run at a glance: the "Historia" dock, a timeline over the kept frames,
// and the "Gráfica" dock, a chart of the run. Both only draw what the run
// control's history holds and ask the run control to show a frame; neither
// keeps figures of its own.
#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <cstddef>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QBarSeries;
class QBarSet;
class QValueAxis;

namespace ostrelo {

class RunControl;
class RunHistory;

// What the history docks describe of the frame shown.
struct ShownFrame {
  std::shared_ptr<const RunHistory> history;
  std::size_t count = 0;
  std::size_t index = 0;  // 0-based; the newest unless an earlier one is shown
  bool earlier = false;
};
ShownFrame FrameShownBy(const RunControl& run);

// "Paso k de n", with the medial axis's stage; empty before any frame.
QString DescribeFrame(const ShownFrame& shown);

class CHistoryDock : public QDockWidget {
  Q_OBJECT

 public:
  CHistoryDock(RunControl& run, QWidget* parent);
  QSlider* Slider() const { return m_slider; }
  QLabel* Caption() const { return m_caption; }

 public slots:
  // Reads the history again; cheap when nothing changed.
  void Refresh();

 signals:
  // The user chose frame `index` (0-based) on the timeline.
  void FrameChosen(std::size_t index);

 private:
  RunControl& m_run;
  QSlider* m_slider = nullptr;
  QLabel* m_caption = nullptr;
  QTimer* m_poll = nullptr;
  bool m_refreshing = false;
};

class CChartDock : public QDockWidget {
  Q_OBJECT

 public:
  CChartDock(RunControl& run, QWidget* parent);
  QChart* Chart() const { return m_chart; }
  // The medial axis's histogram of distances, shown below the chart.
  QChart* Histogram() const { return m_histogram; }
  // The series' names and colours, below the chart.
  QLabel* Legend() const { return m_legend; }
  // The pruning after the run: total length and branches per step, shown
  // below the chart while the run shown has them.
  QChart* PruningChart() const { return m_pruningChart; }
  QChartView* PruningView() const { return m_pruningView; }
  // The run `history` goes on from frame `firstFrame` (0-based, its first
  // spur) with a pruning: after k spurs, `length[k]` px in `branches[k]` branches.
  void SetPruningFigures(const RunHistory* history, std::size_t firstFrame, std::vector<double> length,
                         std::vector<double> branches);

 public slots:
  void Refresh();

 signals:
  void FrameChosen(std::size_t index);

 private:
  void DrawThinning(const ShownFrame& shown);
  void DrawAxis(const ShownFrame& shown);
  void DrawPruning(const ShownFrame& shown);
  void ClearSeries(QChart* chart);
  void ShowLegend();
  void FitWidthToAxes();
  void ChooseNear(double publish);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  RunControl& m_run;
  QChartView* m_view = nullptr;
  QChart* m_chart = nullptr;
  QLabel* m_legend = nullptr;
  QScrollArea* m_scroll = nullptr;
  QChartView* m_histogramView = nullptr;
  QChart* m_histogram = nullptr;
  QTimer* m_poll = nullptr;
  // What the chart drew last, so a poll with nothing new draws nothing.
  const RunHistory* m_drawnHistory = nullptr;
  std::size_t m_drawnCount = 0;
  std::size_t m_drawnIndex = 0;
  bool m_sizeChanged = false;
  QElapsedTimer m_sinceDrawn;
  QChartView* m_pruningView = nullptr;
  QChart* m_pruningChart = nullptr;
  const RunHistory* m_pruningHistory = nullptr;
  std::size_t m_pruningFirstFrame = 0;
  std::vector<double> m_pruningLength;
  std::vector<double> m_pruningBranches;
};

}  // namespace ostrelo
