// The "Historia" and "Gráfica" docks. They poll the history while shown: the
// worker appends frames on its own thread and tells the window nothing, and a
// look ten times a second costs a lock and a few numbers.
#include "shell/history_dock.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCategoryAxis>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "i18n/language.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

constexpr int kPollMilliseconds = 100;
// A chart line needs no more points than a dock has pixels across.
constexpr std::size_t kMostChartPoints = 2000;
// Redrawing the chart takes the window's time; while the run computes, the
// chart follows it this often.
constexpr qint64 kRunningRedrawMilliseconds = 1000;

// Named with the class's full name: outside the class the catalogue would not find them.
QString StageName(FrameStage stage) {
  switch (stage) {
    case FrameStage::Border: return QCoreApplication::translate("ostrelo::CHistoryDock", "borde");
    case FrameStage::Distances: return QCoreApplication::translate("ostrelo::CHistoryDock", "distancias");
    case FrameStage::Skeleton: return QCoreApplication::translate("ostrelo::CHistoryDock", "esqueleto");
    case FrameStage::Pruning: return QCoreApplication::translate("ostrelo::CHistoryDock", "poda");
    case FrameStage::Thinning: break;
  }
  return {};
}

bool IsThinning(int method) {
  const MethodInfo* info = FindMethod(method);
  return info && info->kind == MethodKind::Thinning;
}

QTimer* StartPolling(QDockWidget* dock, const std::function<void()>& refresh) {
  auto* timer = new QTimer(dock);
  timer->setInterval(kPollMilliseconds);
  QObject::connect(timer, &QTimer::timeout, dock, refresh);
  QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [timer, refresh](bool visible) {
    if (visible) {
      refresh();
      timer->start();
    } else {
      timer->stop();
    }
  });
  return timer;
}

}  // namespace

ShownFrame FrameShownBy(const RunControl& run) {
  ShownFrame shown;
  shown.history = run.History();
  if (!shown.history) return shown;
  shown.count = shown.history->FrameCount();
  const std::optional<std::size_t> earlier = run.EarlierFrameShown();
  shown.earlier = earlier.has_value();
  shown.index = earlier.value_or(shown.count == 0 ? 0 : shown.count - 1);
  return shown;
}

QString DescribeFrame(const ShownFrame& shown) {
  if (!shown.history || shown.count == 0) return CHistoryDock::tr("Sin pasos");
  QString text = CHistoryDock::tr("Paso %1 de %2").arg(shown.index + 1).arg(shown.count);
  const FrameInfo info = shown.history->Info(shown.index);
  // A stopped run's last frames belong to no stage it reached.
  QString stage = info.stopped ? CHistoryDock::tr("detenido") : StageName(info.stage);
  // Each step of the morphological skeleton is one erosion, k = 0 first.
  const MethodInfo* method = FindMethod(shown.history->Method());
  if (!info.stopped && info.stage == FrameStage::Thinning && method && method->kind == MethodKind::Morphological) {
    stage = CHistoryDock::tr("erosión %1").arg(shown.index);
  }
  if (!stage.isEmpty()) text += QStringLiteral(" · ") + stage;
  if (!shown.earlier) text += CHistoryDock::tr(" (el más reciente)");
  return text;
}

CHistoryDock::CHistoryDock(RunControl& run, QWidget* parent) : QDockWidget(tr("Historia"), parent), m_run(run) {
  setObjectName(QStringLiteral("historyDock"));
  auto* body = new QWidget(this);
  auto* layout = new QHBoxLayout(body);
  m_slider = new QSlider(Qt::Horizontal, body);
  m_slider->setObjectName(QStringLiteral("historySlider"));
  m_slider->setTickPosition(QSlider::TicksBelow);
  m_slider->setEnabled(false);
  m_caption = new QLabel(tr("Sin pasos"), body);
  m_caption->setObjectName(QStringLiteral("historyCaption"));
  m_caption->setMinimumWidth(m_caption->fontMetrics().horizontalAdvance(tr("Paso 000000 de 000000 · distancias (el más reciente)")));
  layout->addWidget(m_slider, 1);
  layout->addWidget(m_caption);
  setWidget(body);
  // Dragging shows each frame at once.
  connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
    if (!m_refreshing && value >= 1) emit FrameChosen(static_cast<std::size_t>(value - 1));
  });
  m_poll = StartPolling(this, [this] { Refresh(); });
}

void CHistoryDock::Refresh() {
  const ShownFrame shown = FrameShownBy(m_run);
  m_refreshing = true;
  const int count = static_cast<int>(std::min<std::size_t>(shown.count, INT32_MAX));
  m_slider->setEnabled(count > 1);
  m_slider->setRange(count == 0 ? 0 : 1, count);
  // One tick: the newest frame sits at the right end.
  m_slider->setTickInterval(std::max(count - 1, 1));
  m_slider->setPageStep(std::max(count / 20, 1));  // a click beside the handle: a twentieth of the run
  m_slider->setValue(count == 0 ? 0 : static_cast<int>(shown.index) + 1);
  m_refreshing = false;
  m_caption->setText(DescribeFrame(shown));
}

CChartDock::CChartDock(RunControl& run, QWidget* parent) : QDockWidget(tr("Gráfica"), parent), m_run(run) {
  setObjectName(QStringLiteral("chartDock"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  m_chart = new QChart();
  // The legend is a label of its own below the chart: it wraps where the
  // chart's own would shorten its names to "..." and widen the dock.
  m_chart->legend()->hide();
  m_view = new QChartView(m_chart, body);
  m_view->setRenderHint(QPainter::Antialiasing);
  // Wide enough that a thinning's two value axes, labels up to "10.000" and
  // titles, take less than the share of the width the chart grants its axes
  // (beyond it their labels are shortened); low enough to share the side of
  // a 640 x 480 window with the inspector.
  m_view->setMinimumSize(360, 250);  // FitWidthToAxes widens it for long labels
  m_legend = new QLabel(body);
  m_legend->setObjectName(QStringLiteral("chartLegend"));
  m_legend->setWordWrap(true);
  m_legend->setTextFormat(Qt::RichText);
  m_legend->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_legend->setContentsMargins(6, 0, 6, 6);
  m_view->viewport()->installEventFilter(this);
  m_view->installEventFilter(this);
  m_histogram = new QChart();
  m_histogram->legend()->hide();
  m_histogramView = new QChartView(m_histogram, body);
  m_histogramView->setMinimumSize(300, 220);
  m_histogramView->hide();
  for (QChart* chart : {m_chart, m_histogram}) chart->setBackgroundRoundness(0);
  layout->addWidget(m_view, 3);
  layout->addWidget(m_legend);
  layout->addWidget(m_histogramView, 2);
  m_pruningChart = new QChart();
  m_pruningChart->setBackgroundRoundness(0);
  m_pruningChart->legend()->setAlignment(Qt::AlignBottom);
  m_pruningView = new QChartView(m_pruningChart, body);
  m_pruningView->setObjectName(QStringLiteral("pruningChart"));
  m_pruningView->setRenderHint(QPainter::Antialiasing);
  m_pruningView->setMinimumSize(300, 220);
  m_pruningView->hide();
  layout->addWidget(m_pruningView, 2);
  // Scrolled up and down rather than drawn over its neighbours when the side
  // is short; never sideways, where the scroll would cut the axis labels.
  m_scroll = new QScrollArea(this);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidget(body);
  FitWidthToAxes();
  setWidget(m_scroll);
  m_poll = StartPolling(this, [this] { Refresh(); });
}

void CChartDock::ClearSeries(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
}

void CChartDock::Refresh() {
  const ShownFrame shown = FrameShownBy(m_run);
  if (!m_sizeChanged && shown.history.get() == m_drawnHistory && shown.count == m_drawnCount &&
      shown.index == m_drawnIndex) {
    return;
  }
  const bool sameRun = shown.history.get() == m_drawnHistory;
  if (sameRun && m_run.StepInProgress() && m_sinceDrawn.isValid() &&
      m_sinceDrawn.elapsed() < kRunningRedrawMilliseconds) {
    return;
  }
  m_sinceDrawn.start();
  m_sizeChanged = false;
  m_drawnHistory = shown.history.get();
  m_drawnCount = shown.count;
  m_drawnIndex = shown.index;
  ClearSeries(m_chart);
  ClearSeries(m_histogram);
  DrawPruning(shown);
  const bool thinning = shown.history && IsThinning(shown.history->Method());
  m_histogramView->hide();  // until a distance is measured
  m_legend->clear();
  if (!shown.history || shown.count == 0) {
    m_chart->setTitle(tr("Sin pasos"));
    return;
  }
  if (thinning) {
    DrawThinning(shown);
  } else {
    DrawAxis(shown);
  }
}

// A click anywhere in the plot chooses the frame nearest it, not only one on the line.
bool CChartDock::eventFilter(QObject* watched, QEvent* event) {
  // A new width may need fewer ticks, or allow more.
  if (watched == m_view && event->type() == QEvent::Resize) {
    m_sizeChanged = true;
    QTimer::singleShot(0, this, &CChartDock::Refresh);
  }
  if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    const QList<QAbstractSeries*> series = m_chart->series();
    if (press->button() == Qt::LeftButton && !series.isEmpty()) {
      const QPointF inChart = m_chart->mapFromScene(m_view->mapToScene(press->position().toPoint()));
      if (m_chart->plotArea().contains(inChart)) {
        ChooseNear(m_chart->mapToValue(inChart, series.first()).x());
        return true;
      }
    }
  }
  return QDockWidget::eventFilter(watched, event);
}

void CChartDock::ChooseNear(double publish) {
  if (m_drawnCount == 0) return;
  const double clamped = std::clamp(std::round(publish), 1.0, static_cast<double>(m_drawnCount));
  emit FrameChosen(static_cast<std::size_t>(clamped) - 1);
}

namespace {

// Every frame when they are few, else an even spread that keeps the last;
// then `shown`, whose figures the chart marks.
std::vector<std::size_t> SampledFramesAnd(std::size_t count, std::size_t shown) {
  std::vector<std::size_t> frames;
  const std::size_t stride = std::max<std::size_t>(1, count / kMostChartPoints);
  for (std::size_t k = 0; k < count; k += stride) frames.push_back(k);
  if ((count - 1) % stride != 0) frames.push_back(count - 1);
  frames.push_back(shown);
  return frames;
}

// Whole ticks 1, 2 or 5 times a power of ten apart, `mostSpans` spans at most.
double WholeTickStep(double top, int mostSpans) {
  for (double power = 1;; power *= 10) {
    for (const double multiple : {1.0, 2.0, 5.0}) {
      if (top <= mostSpans * multiple * power) return multiple * power;
    }
  }
}

// An axis from 0 to a whole tick at or above `top`, its ticks labelled in
// the language's way (thousands separated): the labels are written here,
// not left to a printf format.
QValueAxis* WholeAxis(const QString& title, double top, int mostSpans) {
  auto* axis = new QCategoryAxis();
  axis->setTitleText(title);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const double step = WholeTickStep(std::max(top, 1.0), mostSpans);
  const int spans = static_cast<int>(std::ceil(std::max(top, 1.0) / step));
  const QLocale locale = LocaleOf(InstalledLanguage());
  axis->setStartValue(0);
  for (int k = 0; k <= spans; ++k) axis->append(locale.toString(static_cast<qlonglong>(k * step)), k * step);
  axis->setRange(0, step * spans);
  return axis;
}

// Five spans, or fewer where the chart is narrow: a label on the bottom axis
// gets about the room between its tick and the next, and one that does not
// fit is shortened to "...". The widest label is the top tick's, which may
// have a digit more than `top`.
int MostSpans(const QChart* chart, Qt::Alignment side, double top) {
  constexpr int kMostSpans = 5;
  if (side != Qt::AlignBottom) return kMostSpans;
  const QFontMetrics metrics(QCategoryAxis().labelsFont());
  const QString widest = LocaleOf(InstalledLanguage()).toString(static_cast<qlonglong>(std::ceil(std::max(top, 1.0))));
  const int label = metrics.horizontalAdvance(widest + QLatin1Char('0'));
  // Before the chart's first layout its plot area is empty: its axes take about this much.
  constexpr int kAxesRoom = 150;
  const double plot = chart->plotArea().width() > 0 ? chart->plotArea().width() : chart->size().width() - kAxesRoom;
  return std::clamp(static_cast<int>(plot / (2 * label + 8)), 1, kMostSpans);
}

QValueAxis* AddAxis(QChart* chart, const QString& title, Qt::Alignment side, double top) {
  QValueAxis* axis = WholeAxis(title, top, MostSpans(chart, side, top));
  chart->addAxis(axis, side);
  return axis;
}

}  // namespace

// The chart lets its side axes take at most 40% of its width and shortens
// their labels beyond it ("150..."): the view is made wide enough for the
// labels drawn, and the dock for the view.
void CChartDock::FitWidthToAxes() {
  constexpr int kLeastWidth = 360;
  constexpr double kAxesShare = 0.38;  // a little under the chart's own 40%
  constexpr int kAxisPadding = 24;     // ticks and the gaps beside labels and title
  constexpr int kChartMargins = 60;
  int axes = 0;
  for (QAbstractAxis* axis : m_chart->axes(Qt::Vertical)) {
    int widest = 0;
    if (auto* category = qobject_cast<QCategoryAxis*>(axis)) {
      const QFontMetrics labels(category->labelsFont());
      for (const QString& label : category->categoriesLabels()) widest = std::max(widest, labels.horizontalAdvance(label));
    }
    axes += widest + QFontMetrics(axis->titleFont()).height() + kAxisPadding;
  }
  const int width = std::max(kLeastWidth, static_cast<int>(std::ceil(axes / kAxesShare)) + kChartMargins);
  if (m_view->minimumWidth() != width) m_view->setMinimumWidth(width);
  QWidget* body = m_scroll->widget();
  m_scroll->setMinimumWidth(body->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width());
}

// Each series's name after a mark in its colour, as the chart's own legend
// would show them; the names wrap as words, never shortened.
void CChartDock::ShowLegend() {
  QStringList entries;
  for (QAbstractSeries* series : m_chart->series()) {
    const auto* xy = qobject_cast<QXYSeries*>(series);
    if (!xy) continue;
    const QChar mark = qobject_cast<QScatterSeries*>(series) ? QChar(0x25CF) : QChar(0x25A0);
    entries << QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;%3")
                   .arg(xy->color().name(), mark, series->name().toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
  }
  m_legend->setText(entries.join(QStringLiteral(" &nbsp; ")));
}

void CChartDock::DrawThinning(const ShownFrame& shown) {
  const std::size_t count = shown.history->Outline().frames;
  if (count == 0) return;
  const std::vector<std::size_t> sampled = SampledFramesAnd(count, shown.index);
  const std::vector<FrameInfo> infos = shown.history->InfoOf(sampled);
  m_chart->setTitle(tr("Píxeles por paso"));
  auto* marked = new QLineSeries();
  marked->setName(tr("Marcados en el paso"));
  auto* left = new QLineSeries();
  left->setName(tr("Píxeles de objeto que quedan"));
  double mostMarked = 0;
  double mostLeft = 0;
  for (std::size_t i = 0; i + 1 < sampled.size(); ++i) {
    const double x = static_cast<double>(sampled[i] + 1);
    marked->append(x, static_cast<double>(infos[i].marked));
    left->append(x, static_cast<double>(infos[i].objectLeft));
    mostMarked = std::max(mostMarked, static_cast<double>(infos[i].marked));
    mostLeft = std::max(mostLeft, static_cast<double>(infos[i].objectLeft));
  }
  auto* here = new QScatterSeries();
  here->setName(tr("Paso mostrado"));
  here->append(static_cast<double>(shown.index + 1), static_cast<double>(infos.back().marked));
  for (QXYSeries* series : {static_cast<QXYSeries*>(marked), static_cast<QXYSeries*>(left), static_cast<QXYSeries*>(here)}) {
    m_chart->addSeries(series);
  }
  QValueAxis* steps = AddAxis(m_chart, tr("Paso"), Qt::AlignBottom, static_cast<double>(count));
  QValueAxis* markedAxis = AddAxis(m_chart, tr("Marcados"), Qt::AlignLeft, mostMarked);
  QValueAxis* leftAxis = AddAxis(m_chart, tr("Objeto"), Qt::AlignRight, mostLeft);
  for (QXYSeries* series : {static_cast<QXYSeries*>(marked), static_cast<QXYSeries*>(here)}) {
    series->attachAxis(steps);
    series->attachAxis(markedAxis);
  }
  left->attachAxis(steps);
  left->attachAxis(leftAxis);
  ShowLegend();
  FitWidthToAxes();
}

void CChartDock::DrawAxis(const ShownFrame& shown) {
  const HistoryOutline outline = shown.history->Outline();
  if (outline.frames == 0) return;
  const std::vector<std::size_t> sampled = SampledFramesAnd(outline.frames, shown.index);
  const std::vector<FrameInfo> infos = shown.history->InfoOf(sampled);
  m_chart->setTitle(tr("Distancias medidas"));
  auto* measured = new QLineSeries();
  measured->setName(tr("Píxeles medidos"));
  const std::int64_t mostMeasured = outline.mostMeasured;
  std::size_t lastDistanceFrame = 0;
  bool anyDistance = false;
  for (const StageSpan& stage : outline.stages) {
    if (stage.stage != FrameStage::Distances) continue;
    lastDistanceFrame = stage.end - 1;
    anyDistance = true;
  }
  for (std::size_t i = 0; i + 1 < sampled.size(); ++i) {
    const std::int64_t value = infos[i].stage == FrameStage::Border ? 0
                               : infos[i].stage == FrameStage::Distances ? infos[i].measured
                                                                         : mostMeasured;
    measured->append(static_cast<double>(sampled[i] + 1), static_cast<double>(value));
  }
  auto* here = new QScatterSeries();
  here->setName(tr("Paso mostrado"));
  const FrameInfo& shownInfo = infos.back();
  const std::int64_t shownMeasured = shownInfo.stage == FrameStage::Border ? 0
                                     : shownInfo.stage == FrameStage::Distances ? shownInfo.measured
                                                                                : mostMeasured;
  here->append(static_cast<double>(shown.index + 1), static_cast<double>(shownMeasured));
  for (QXYSeries* series : {static_cast<QXYSeries*>(measured), static_cast<QXYSeries*>(here)}) {
    m_chart->addSeries(series);
  }
  QValueAxis* steps = AddAxis(m_chart, tr("Paso"), Qt::AlignBottom, static_cast<double>(outline.frames));
  QValueAxis* count = AddAxis(m_chart, tr("Píxeles"), Qt::AlignLeft, static_cast<double>(mostMeasured));
  for (QXYSeries* series : {static_cast<QXYSeries*>(measured), static_cast<QXYSeries*>(here)}) {
    series->attachAxis(steps);
    series->attachAxis(count);
  }
  ShowLegend();
  FitWidthToAxes();

  // The histogram of the distances measured up to the frame shown (all of
  // them once the distance stage is over): one bar per distance.
  m_histogram->setTitle(tr("Píxeles por distancia"));
  if (!anyDistance || shownInfo.stage == FrameStage::Border) return;
  m_histogramView->show();
  const std::size_t upTo = shownInfo.stage == FrameStage::Distances ? shown.index : lastDistanceFrame;
  const std::vector<std::int64_t> histogram = shown.history->DistanceHistogram(upTo);
  std::size_t largest = 0;
  for (std::size_t d = 0; d < histogram.size(); ++d) {
    if (histogram[d] > 0) largest = d;
  }
  auto* bars = new QBarSet(tr("Píxeles por distancia"));
  std::int64_t tallest = 0;
  for (std::size_t d = 0; d <= largest && d < histogram.size(); ++d) {
    *bars << static_cast<double>(histogram[d]);
    tallest = std::max(tallest, histogram[d]);
  }
  auto* series = new QBarSeries();
  series->setBarWidth(1.0);
  series->append(bars);
  m_histogram->addSeries(series);
  // Whole ticks a few distances apart, not one label per bar.
  QValueAxis* distanceAxis = AddAxis(m_histogram, tr("Distancia"), Qt::AlignBottom, static_cast<double>(largest));
  QValueAxis* barAxis = AddAxis(m_histogram, tr("Píxeles"), Qt::AlignLeft, static_cast<double>(tallest));
  series->attachAxis(distanceAxis);
  series->attachAxis(barAxis);
}

void CChartDock::SetPruningFigures(const RunHistory* history, std::size_t firstFrame, std::vector<double> length,
                                   std::vector<double> branches) {
  m_pruningHistory = history;
  m_pruningFirstFrame = firstFrame;
  m_pruningLength = std::move(length);
  m_pruningBranches = std::move(branches);
  m_drawnHistory = nullptr;  // draw again at the next refresh
}

void CChartDock::DrawPruning(const ShownFrame& shown) {
  ClearSeries(m_pruningChart);
  const bool ours = shown.history && shown.history.get() == m_pruningHistory && m_pruningFirstFrame > 0 &&
                    shown.count > m_pruningFirstFrame && !m_pruningLength.empty() &&
                    m_pruningLength.size() == m_pruningBranches.size();
  m_pruningView->setVisible(ours);
  if (!ours) return;
  m_pruningChart->setTitle(tr("Poda"));
  auto* length = new QLineSeries();
  length->setName(tr("Longitud total (px)"));
  auto* branches = new QLineSeries();
  branches->setName(tr("Ramas"));
  const std::size_t steps = m_pruningLength.size();
  double longest = 0;
  double most = 0;
  for (std::size_t k = 0; k < steps; ++k) {
    length->append(static_cast<double>(k), m_pruningLength[k]);
    branches->append(static_cast<double>(k), m_pruningBranches[k]);
    longest = std::max(longest, m_pruningLength[k]);
    most = std::max(most, m_pruningBranches[k]);
  }
  auto* here = new QScatterSeries();
  here->setName(tr("Paso mostrado"));
  // Frame firstFrame + j shows spur j + 1 marked, j gone; the frame before, none.
  const std::size_t gone =
      std::min(shown.index >= m_pruningFirstFrame ? shown.index - m_pruningFirstFrame : 0, steps - 1);
  here->append(static_cast<double>(gone), m_pruningLength[gone]);
  for (QXYSeries* series : {static_cast<QXYSeries*>(length), static_cast<QXYSeries*>(branches), static_cast<QXYSeries*>(here)}) {
    m_pruningChart->addSeries(series);
  }
  QValueAxis* removed = AddAxis(m_pruningChart, tr("Ramas podadas"), Qt::AlignBottom, static_cast<double>(steps - 1));
  QValueAxis* lengthAxis = AddAxis(m_pruningChart, tr("Longitud"), Qt::AlignLeft, longest);
  QValueAxis* branchAxis = AddAxis(m_pruningChart, tr("Ramas"), Qt::AlignRight, most);
  for (QXYSeries* series : {static_cast<QXYSeries*>(length), static_cast<QXYSeries*>(here)}) {
    series->attachAxis(removed);
    series->attachAxis(lengthAxis);
  }
  branches->attachAxis(removed);
  branches->attachAxis(branchAxis);
}

}  // namespace ostrelo
