// The pixel inspector: the pointer's pane, the dock and what feeds them. The
// explanation itself comes from the algorithms; this only reads the frame
// shown, the run's input and method, and draws.
#include "shell/pixel_why_dock.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <type_traits>
#include <variant>

#include "core/pixel_values.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/progress_dialog.h"

namespace ostrelo {
namespace {

constexpr int kCellSize = 40;  // pixels, border included

// The explanation's texts are the program's Spanish; a catalogue may cover them.
QString Translated(const std::string& text) {
  return QCoreApplication::translate("ostrelo::PixelExplanation", text.c_str());
}

QString Yes(bool yes) { return yes ? CInspectorDock::tr("sí") : CInspectorDock::tr("no"); }

QString Number(double value) { return QString::number(value, 'g', 7); }

QString ValueText(const std::variant<bool, std::int64_t, double>& value) {
  return std::visit(
      [](auto v) -> QString {
        if constexpr (std::is_same_v<decltype(v), bool>) {
          return Yes(v);
        } else if constexpr (std::is_same_v<decltype(v), std::int64_t>) {
          return QString::number(v);
        } else {
          return Number(v);
        }
      },
      value);
}

QString MethodName(int method) {
  const MethodInfo* info = FindMethod(method);
  return info ? QCoreApplication::translate("Methods", info->fullName) : QString();
}

bool IsMedialAxis(int method) {
  const MethodInfo* info = FindMethod(method);
  return info && info->needsBorder;
}

std::uint8_t MetricOf(int method) { return FindMethod(method)->metric; }

}  // namespace

CPixelCell::CPixelCell(bool centre, QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(centre ? 3 : 1);
  setFixedSize(kCellSize, kCellSize);
}

void CPixelCell::SetValue(std::optional<std::uint8_t> value, bool grey) {
  m_value = value;
  m_grey = grey;
  update();
}

void CPixelCell::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  if (!m_value) return;  // outside the image
  const QRect inside = contentsRect().adjusted(1, 1, -1, -1);
  const int v = *m_value;
  QColor colour(v, v, v);
  if (!m_grey && v == PIXEL_MARKED) colour = Qt::red;
  if (!m_grey && v != PIXEL_OBJECT && v != PIXEL_MARKED) colour = Qt::white;
  painter.fillRect(inside, colour);
}

CInspectorDock::CInspectorDock(QWidget* parent) : QDockWidget(tr("Inspector"), parent) {
  setObjectName(QStringLiteral("inspector"));
  auto* contents = new QWidget(this);
  auto* layout = new QVBoxLayout(contents);

  m_heading = new QLabel(contents);
  m_heading->setWordWrap(true);
  layout->addWidget(m_heading);

  auto* pictures = new QHBoxLayout;
  auto* block = new QGridLayout;
  block->setSpacing(0);
  for (int k = 0; k < 9; ++k) {
    m_cells[static_cast<std::size_t>(k)] = new CPixelCell(k == 4, contents);
    block->addWidget(m_cells[static_cast<std::size_t>(k)], k / 3, k % 3);
  }
  pictures->addLayout(block);
  // The Stentiford pass's template, drawn as the progress window draws it.
  m_pattern = new QWidget(contents);
  auto* patternLayout = new QVBoxLayout(m_pattern);
  patternLayout->setContentsMargins(12, 0, 0, 0);
  patternLayout->addWidget(new QLabel(tr("Plantilla"), m_pattern));
  auto* patternCells = new QGridLayout;
  patternCells->setSpacing(0);
  for (int k = 0; k < 9; ++k) {
    auto* cell = new CStaticColor(m_pattern);
    cell->setFixedSize(kCellSize * 3 / 4, kCellSize * 3 / 4);
    m_patternCells[static_cast<std::size_t>(k)] = cell;
    patternCells->addWidget(cell, k / 3, k % 3);
  }
  patternLayout->addLayout(patternCells);
  m_pattern->hide();
  pictures->addWidget(m_pattern);
  pictures->addStretch();
  layout->addLayout(pictures);

  m_facts = new QLabel(contents);
  m_facts->setWordWrap(true);
  m_facts->hide();
  layout->addWidget(m_facts);

  m_tests = new QTableWidget(0, 3, contents);
  m_tests->setHorizontalHeaderLabels({tr("Prueba"), tr("Valor"), tr("Cumple")});
  m_tests->verticalHeader()->hide();
  m_tests->setSelectionMode(QAbstractItemView::NoSelection);
  m_tests->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tests->setFocusPolicy(Qt::NoFocus);
  m_tests->setShowGrid(false);
  // The tests' names are sentences: wrapped, never cut short.
  m_tests->setWordWrap(true);
  m_tests->setTextElideMode(Qt::ElideNone);
  m_tests->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_tests->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_tests->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  m_tests->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(m_tests, 1);

  m_verdict = new QLabel(contents);
  m_verdict->setWordWrap(true);
  QFont bold = m_verdict->font();
  bold.setBold(true);
  m_verdict->setFont(bold);
  layout->addWidget(m_verdict);

  contents->setMinimumWidth(360);
  setWidget(contents);
  ShowMessage(tr("Haga clic en un píxel de la imagen."));
}

void CInspectorDock::ShowExplanation(const QString& heading, const PixelExplanation& explanation, bool grey) {
  m_heading->setText(heading);
  for (std::size_t k = 0; k < m_cells.size(); ++k) m_cells[k]->SetValue(explanation.block[k], grey);
  m_pattern->setVisible(explanation.pattern.has_value());
  if (explanation.pattern) {
    for (std::size_t k = 0; k < m_patternCells.size(); ++k) m_patternCells[k]->SetColor((*explanation.pattern)[k]);
    m_pattern->update();
  }
  m_facts->setVisible(explanation.axis.has_value());
  if (explanation.axis) {
    QStringList nearest;
    for (const BorderPoint& point : explanation.axis->nearest) {
      nearest << QStringLiteral("(%1, %2)").arg(point.col).arg(point.row);
    }
    m_facts->setText(tr("Distancia al borde: %1\nPíxeles de borde más cercanos: %2 (marcados en la imagen)\n%3")
                         .arg(Number(explanation.axis->distance))
                         .arg(explanation.axis->nearest.size())
                         .arg(nearest.join(QStringLiteral(", "))));
  }
  m_tests->setRowCount(static_cast<int>(explanation.tests.size()));
  for (int row = 0; row < m_tests->rowCount(); ++row) {
    const PixelTest& test = explanation.tests[static_cast<std::size_t>(row)];
    m_tests->setItem(row, 0, new QTableWidgetItem(Translated(test.name)));
    m_tests->setItem(row, 1, new QTableWidgetItem(ValueText(test.value)));
    auto* holds = new QTableWidgetItem(Yes(test.holds));
    holds->setForeground(test.holds ? QColor(0, 120, 0) : QColor(190, 0, 0));
    m_tests->setItem(row, 2, holds);
  }
  m_verdict->setText(Translated(explanation.verdict));
}

void CInspectorDock::ShowMessage(const QString& text) {
  m_heading->setText(text);
  for (CPixelCell* cell : m_cells) cell->SetValue(std::nullopt, false);
  m_pattern->hide();
  m_facts->hide();
  m_tests->setRowCount(0);
  m_verdict->clear();
}

struct CPixelInspector::RunInput {
  std::shared_ptr<const RunHistory> history;
  GridPtr grid;
  BorderList border;
};

struct CPixelInspector::Frame {
  GridPtr shown;
  const PixelGrid* input = nullptr;  // the run's input; the frame shown itself before a run
  const BorderList* runBorder = nullptr;
  std::optional<BorderList> ownBorder;  // before a run, measured for this frame alone

  const BorderList& Border() const { return ownBorder ? *ownBorder : *runBorder; }
  int method = METHOD_STENTIFORD;
  std::int64_t index = 0;
  bool grey = false;
};

CPixelInspector::CPixelInspector(CMainFrame& frame) : QObject(&frame), m_frame(frame) {
  m_dock = new CInspectorDock(&frame);
  frame.addDockWidget(Qt::RightDockWidgetArea, m_dock);
  m_dock->hide();
  QAction* toggle = m_dock->toggleViewAction();
  toggle->setText(tr("Inspector"));
  toggle->setStatusTip(tr("Muestra u oculta el inspector: por qué un píxel se borra o se queda"));
  // Opened on a pixel clicked while it was hidden, it explains that one.
  connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible && m_clicked) ExplainPixel(m_clicked->x(), m_clicked->y());
  });

  m_pointerPane = new QLabel(frame.statusBar());
  m_pointerPane->setObjectName(QStringLiteral("pointerPane"));
  m_pointerPane->hide();
  frame.statusBar()->insertPermanentWidget(0, m_pointerPane);

  CImageView& view = frame.View();
  connect(&view, &CImageView::PointerOverPixel, this, &CPixelInspector::OnPointerOverPixel);
  connect(&view, &CImageView::PointerOffImage, this, &CPixelInspector::OnPointerOffImage);
  connect(&view, &CImageView::PixelClicked, this, [this](int x, int y) {
    m_clicked = QPoint(x, y);
    if (m_dock->isVisible()) ExplainPixel(x, y);
  });
}

CPixelInspector::~CPixelInspector() = default;

QAction* CPixelInspector::ToggleAction() const { return m_dock->toggleViewAction(); }

// An earlier frame of the history (its first is publish 1), else the run's
// publishes so far: at a pause and at the end the view shows the last one.
std::int64_t CPixelInspector::ShownFrameIndex() const {
  if (const auto earlier = m_frame.Run().EarlierFrameShown()) return static_cast<std::int64_t>(*earlier) + 1;
  const std::shared_ptr<const RunHistory> history = m_frame.Run().History();
  return history ? static_cast<std::int64_t>(history->FrameCount()) : 0;
}

void CPixelInspector::Refresh() {
  if (m_clicked && m_dock->isVisible()) ExplainPixel(m_clicked->x(), m_clicked->y());
}

std::optional<CPixelInspector::Frame> CPixelInspector::ShownFrame() {
  ImageDocument& document = m_frame.Document();
  const std::optional<std::vector<std::uint8_t>> pixels = document.WorkingImage();
  if (!pixels) return std::nullopt;
  Frame frame;
  frame.shown = GridFromBytes(*pixels, document.Height(), document.Width());
  if (!frame.shown) return std::nullopt;
  frame.grey = document.UsesGreyPalette();
  const std::shared_ptr<const RunHistory> history = m_frame.Run().History();
  const RunInput* input = InputOf(history);
  if (input && input->grid->rows == frame.shown->rows && input->grid->cols == frame.shown->cols) {
    frame.method = history->Method();
    frame.index = ShownFrameIndex();
    frame.input = input->grid.get();
    frame.runBorder = &input->border;
    return frame;
  }
  // Before a run the frame shown is the input of the run to come.
  frame.method = m_frame.Run().SelectedMethod();
  frame.input = frame.shown.get();
  if (IsMedialAxis(frame.method)) {
    frame.ownBorder = FindBorderPoints(*frame.input);
    if (!frame.ownBorder) return std::nullopt;
  }
  return frame;
}

const CPixelInspector::RunInput* CPixelInspector::InputOf(const std::shared_ptr<const RunHistory>& history) {
  if (!history) return nullptr;
  if (m_runInput && m_runInput->history == history) return m_runInput.get();
  m_runInput.reset();
  auto input = std::make_unique<RunInput>();
  input->history = history;
  input->grid = GridFromBytes(history->Input(), history->Height(), history->Width());
  if (!input->grid) return nullptr;
  std::optional<BorderList> border = FindBorderPoints(*input->grid);
  if (!border) return nullptr;
  input->border = std::move(*border);
  m_runInput = std::move(input);
  return m_runInput.get();
}

void CPixelInspector::ExplainPixel(int x, int y) {
  const std::optional<Frame> frame = ShownFrame();
  if (!frame || x < 0 || y < 0 || x >= frame->shown->cols || y >= frame->shown->rows) {
    m_dock->ShowMessage(tr("No hay imagen que inspeccionar."));
    m_frame.View().SetHighlightedPixels({});
    return;
  }
  const MethodInfo* method = FindMethod(frame->method);
  const ExplainInput in{*frame->shown, frame->index, *frame->input, method->needsBorder ? &frame->Border() : nullptr};
  const PixelExplanation explanation = method->explain(*method, in, y, x);
  QVector<QPoint> nearest;
  if (explanation.axis) {
    for (const BorderPoint& point : explanation.axis->nearest) nearest.append(QPoint(point.col, point.row));
  }
  m_frame.View().SetHighlightedPixels(nearest);
  m_dock->ShowExplanation(
      tr("Píxel %1, %2 · paso %3 · %4").arg(x).arg(y).arg(frame->index).arg(MethodName(frame->method)),
      explanation, frame->grey);
}

QString CPixelInspector::PointerText(int x, int y) {
  ImageDocument& document = m_frame.Document();
  std::optional<std::uint8_t> value;
  document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette&) {
    if (x >= 0 && y >= 0 && x < header.biWidth && y < header.biHeight) {
      value = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(header.biWidth) +
                     static_cast<std::size_t>(x)];
    }
  });
  if (!value) return {};
  QString what;
  if (document.UsesGreyPalette()) {
    what = tr("gris %1").arg(*value);
  } else if (*value == PIXEL_OBJECT) {
    what = tr("objeto");
  } else if (*value == PIXEL_MARKED) {
    what = tr("marcado");
  } else if (*value == PIXEL_BACKGROUND) {
    what = tr("fondo");
  } else {
    what = tr("gris %1").arg(*value);
  }
  // The distance the run measures there, for a medial-axis run.
  const std::shared_ptr<const RunHistory> history = m_frame.Run().History();
  if (history && IsMedialAxis(history->Method())) {
    const RunInput* input = InputOf(history);
    if (input && x < input->grid->cols && y < input->grid->rows) {
      if (const std::optional<float> d = MeasuredDistance(*input->grid, input->border, MetricOf(history->Method()), y, x)) {
        what += tr(", distancia %1").arg(Number(*d));
      }
    }
  }
  return tr("%1, %2: %3").arg(x).arg(y).arg(what);
}

void CPixelInspector::OnPointerOverPixel(int x, int y) {
  const QString text = PointerText(x, y);
  m_pointerPane->setText(text);
  m_pointerPane->setVisible(!text.isEmpty());
}

void CPixelInspector::OnPointerOffImage() {
  m_pointerPane->clear();
  m_pointerPane->hide();
}

}  // namespace ostrelo
