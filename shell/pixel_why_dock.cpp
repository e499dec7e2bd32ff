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
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <type_traits>
#include <variant>

#include "algorithms/explanation_json.h"
#include "algorithms/morphological_skeleton.h"
#include "algorithms/pruning_explanation.h"
#include "algorithms/stentiford.h"
#include "core/pixel_values.h"
#include "i18n/language.h"
#include "run/run_control.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/progress_dialog.h"

namespace ostrelo {
namespace {

constexpr int kCellSize = 40;  // pixels, border included
// How often the dock looks whether the frame on the screen changed, and how
// often at most it explains again while a run computes: each look reads the
// frame from the history, whose lock the worker then waits for.
constexpr int kFollowMilliseconds = 150;
constexpr qint64 kRunningExplainMilliseconds = 1000;
// Stentiford keeps its marks through the four passes of an iteration.
constexpr std::int64_t kMostFramesMarked = 4;

// The explanation's texts are the program's Spanish; a catalogue may cover them.
QString Translated(const std::string& text) {
  return QCoreApplication::translate("ostrelo::PixelExplanation", text.c_str());
}

QString Yes(bool yes) { return yes ? CInspectorDock::tr("sí") : CInspectorDock::tr("no"); }

QString Number(double value) { return QString::number(value, 'g', 7); }

// A square of the grey the run paints `value` in, framed so white shows too.
QString Swatch(std::uint8_t value) {
  const QString grey = QString::number(value);
  return QStringLiteral("<span style=\"background-color:rgb(%1,%1,%1); color:rgb(%1,%1,%1);\">&nbsp;&nbsp;&nbsp;&nbsp;</span>")
      .arg(grey);
}

// The colours of a morphological step, in the order a pixel goes through them.
QString MorphologyLegend() {
  return QStringLiteral("<table cellspacing=\"3\"><tr><td>%1</td><td>%2</td></tr><tr><td>%3</td><td>%4</td></tr>"
                        "<tr><td>%5</td><td>%6</td></tr></table>")
      .arg(Swatch(MORPH_ERODING), CInspectorDock::tr("Eᵏ(X): lo que queda por erosionar"),
           Swatch(MORPH_ADDED), CInspectorDock::tr("píxeles que añade este k"),
           Swatch(MORPH_SKELETON_SO_FAR), CInspectorDock::tr("esqueleto de los k anteriores"));
}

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

bool IsThinning(int method) {
  const MethodInfo* info = FindMethod(method);
  return info && info->kind == MethodKind::Thinning;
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
  // Scrolled rather than squeezed: at 640 x 480 the dock shares the height.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* contents = new QWidget(scroll);
  auto* layout = new QVBoxLayout(contents);

  m_heading = new QLabel(contents);
  m_heading->setWordWrap(true);
  layout->addWidget(m_heading);
  m_note = new QLabel(contents);
  m_note->setObjectName(QStringLiteral("inspectorNote"));
  m_note->setWordWrap(true);
  QFont italic = m_note->font();
  italic.setItalic(true);
  m_note->setFont(italic);
  m_note->hide();
  layout->addWidget(m_note);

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
  m_patternCaption = new QLabel(tr("Plantilla"), m_pattern);
  m_patternCaption->setWordWrap(true);
  patternLayout->addWidget(m_patternCaption);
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
  m_facts->setTextFormat(Qt::PlainText);
  m_facts->hide();
  layout->addWidget(m_facts);
  m_legend = new QLabel(contents);
  m_legend->setObjectName(QStringLiteral("inspectorLegend"));
  m_legend->setWordWrap(true);
  m_legend->setTextFormat(Qt::RichText);
  m_legend->hide();
  layout->addWidget(m_legend);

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
  m_tests->setMinimumHeight(120);
  layout->addWidget(m_tests, 1);

  m_verdict = new QLabel(contents);
  m_verdict->setWordWrap(true);
  QFont bold = m_verdict->font();
  bold.setBold(true);
  m_verdict->setFont(bold);
  layout->addWidget(m_verdict);

  contents->setMinimumWidth(260);
  scroll->setWidget(contents);
  setWidget(scroll);
  ShowMessage(tr("Haga clic en un píxel de la imagen."));
}

void CInspectorDock::ShowExplanation(const QString& heading, const PixelExplanation& explanation, bool grey,
                                     const QString& note) {
  m_heading->setText(heading);
  m_note->setText(note);
  m_note->setVisible(!note.isEmpty());
  for (std::size_t k = 0; k < m_cells.size(); ++k) m_cells[k]->SetValue(explanation.block[k], grey);
  m_pattern->setVisible(explanation.pattern.has_value());
  if (explanation.pattern) {
    for (std::size_t k = 0; k < m_patternCells.size(); ++k) m_patternCells[k]->SetColor((*explanation.pattern)[k]);
    m_pattern->update();
  }
  m_facts->setVisible(explanation.axis.has_value() || explanation.morphology.has_value());
  // The colours belong to the steps; the last frame is the skeleton in black on white.
  m_legend->setVisible(explanation.morphology.has_value() && grey);
  if (explanation.morphology) {
    const MorphologyFacts& facts = *explanation.morphology;
    m_facts->setText(facts.skeletonK ? tr("k de este píxel: entra en el esqueleto en k = %1 (resiste %2 erosiones)")
                                           .arg(*facts.skeletonK)
                                           .arg(facts.depth)
                                     : tr("k de este píxel: ninguno, no entra en el esqueleto (resiste %1 erosiones)")
                                           .arg(facts.depth));
    m_legend->setText(MorphologyLegend());
  }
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
    QString name = Translated(test.name);
    QString value = ValueText(test.value);
    if (!explanation.countNote.empty() && std::holds_alternative<std::int64_t>(test.value)) {
      name += QStringLiteral("\n* ") + Translated(explanation.countNote);
      value += QStringLiteral(" *");
    }
    m_tests->setItem(row, 0, new QTableWidgetItem(name));
    m_tests->setItem(row, 1, new QTableWidgetItem(value));
    auto* holds = new QTableWidgetItem(Yes(test.holds));
    holds->setForeground(test.holds ? QColor(0, 120, 0) : QColor(190, 0, 0));
    m_tests->setItem(row, 2, holds);
  }
  const QString decimalMark = LocaleOf(InstalledLanguage()).decimalPoint();
  m_verdict->setText(QString::fromStdString(WithNumbers(Translated(explanation.verdict).toStdString(),
                                                        explanation.verdictNumbers, decimalMark.toStdString())));
}

void CInspectorDock::ShowMessage(const QString& text) {
  m_heading->setText(text);
  m_note->clear();
  m_note->hide();
  for (CPixelCell* cell : m_cells) cell->SetValue(std::nullopt, false);
  m_pattern->hide();
  m_facts->hide();
  m_legend->hide();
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
  std::shared_ptr<const RunHistory> history;  // the run the frame belongs to; none before a run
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
  // Opened on a pixel clicked while it was hidden, it explains that one;
  // hidden, it leaves the view as it was.
  m_follow = new QTimer(this);
  m_follow->setInterval(kFollowMilliseconds);
  connect(m_follow, &QTimer::timeout, this, &CPixelInspector::Refresh);
  connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    m_explained = {};
    if (visible) {
      Refresh();
      m_follow->start();
    } else {
      m_follow->stop();
      m_frame.View().SetHighlightedPixels({});
      m_frame.View().SetInspectedPixel(std::nullopt);
    }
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
    m_clickedOn = SeenNow();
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

CPixelInspector::Seen CPixelInspector::SeenNow() const {
  Seen seen;
  seen.picture = m_frame.Document().Picture().get();
  seen.run = m_frame.Run().History().get();
  seen.frame = ShownFrameIndex();
  seen.version = m_frame.Document().Version();
  return seen;
}

void CPixelInspector::Refresh() {
  if (!m_clicked) return;
  const Seen now = SeenNow();
  const bool otherRun = m_clickedOn.run && now.run && now.run != m_clickedOn.run;
  if (now.picture != m_clickedOn.picture || otherRun) {
    Clear();
    return;
  }
  if (now.run) m_clickedOn.run = now.run;
  if (!m_dock->isVisible() || now == m_explained) return;
  // While a run computes, the frame is read from the history now and then.
  if (m_frame.Run().StepInProgress()) {
    if (m_sinceRunningExplain.isValid() && m_sinceRunningExplain.elapsed() < kRunningExplainMilliseconds) return;
    m_sinceRunningExplain.start();
  }
  ExplainPixel(m_clicked->x(), m_clicked->y());
}

void CPixelInspector::Clear() {
  m_clicked.reset();
  m_clickedOn = {};
  m_explained = {};
  m_dock->ShowMessage(CInspectorDock::tr("Haga clic en un píxel de la imagen."));
  m_frame.View().SetHighlightedPixels({});
  m_frame.View().SetInspectedPixel(std::nullopt);
}

namespace {

// Frame `index` of the run `history` keeps, its first the run's input; null
// when it cannot be made.
GridPtr FrameOfRun(const RunHistory& history, const PixelGrid& input, std::int64_t index, bool& grey) {
  if (index <= 0) {
    GridPtr grid = CreateGrid(input.rows, input.cols);
    if (grid) CopyGrid(&input, grid.get());
    grey = false;
    return grid;
  }
  FrameImage image;
  if (!history.RenderFrame(static_cast<std::size_t>(index - 1), image)) return nullptr;
  grey = image.grey;
  return GridFromBytes(image.pixels, image.height, image.width);
}

}  // namespace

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
    frame.history = history;
    // The frame the index names, from the history: under fast forward the
    // working image may be a publish behind it.
    bool grey = frame.grey;
    if (GridPtr named = FrameOfRun(*history, *frame.input, frame.index, grey)) {
      frame.shown = std::move(named);
      frame.grey = grey;
    }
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

void CPixelInspector::SetPruning(const RunHistory* history, double limit) {
  m_pruning = {history, limit};
  m_explained = {};
}

bool CPixelInspector::InPruning(const Frame& frame) const {
  // Frame K is the one publish K made, the history's record K - 1.
  return frame.history && frame.history.get() == m_pruning.history && frame.index >= 1 &&
         frame.history->Info(static_cast<std::size_t>(frame.index - 1)).stage == FrameStage::Pruning;
}

PixelExplanation CPixelInspector::Explain(const Frame& frame, const PixelGrid& grid, std::int64_t index, int x,
                                          int y) const {
  if (InPruning(frame)) return ExplainPruning(grid, y, x, m_pruning.limit);
  const MethodInfo* method = FindMethod(frame.method);
  const ExplainInput in{grid, index, *frame.input, method->needsBorder ? &frame.Border() : nullptr};
  return method->explain(*method, in, y, x);
}

// A pixel the frame shows red was marked by the pass that made this frame or,
// under Stentiford, an earlier pass of the iteration; the tests that marked
// it are those of the last frame where it was still object.
std::optional<CPixelInspector::Marking> CPixelInspector::MarkingOf(const Frame& frame, int x, int y) const {
  // A spur's red pixels were marked by the pruning, whose verdict already
  // stands on the frame they are shown in.
  if (!frame.history || !IsThinning(frame.method) || InPruning(frame) || (*frame.shown)[y][x] != PIXEL_MARKED) {
    return std::nullopt;
  }
  for (std::int64_t before = frame.index - 1; before >= std::max<std::int64_t>(0, frame.index - kMostFramesMarked);
       --before) {
    bool grey = false;
    const GridPtr grid = FrameOfRun(*frame.history, *frame.input, before, grey);
    if (!grid) return std::nullopt;
    const std::uint8_t value = (*grid)[y][x];
    if (value == PIXEL_MARKED) continue;
    if (value != PIXEL_OBJECT) return std::nullopt;
    Marking marking{before, Explain(frame, *grid, before, x, y)};
    if (marking.explanation.markedNext != true) return std::nullopt;
    return marking;
  }
  return std::nullopt;
}

void CPixelInspector::ExplainPixel(int x, int y) {
  m_explained = SeenNow();
  const std::optional<Frame> frame = ShownFrame();
  if (!frame || x < 0 || y < 0 || x >= frame->shown->cols || y >= frame->shown->rows) {
    m_dock->ShowMessage(tr("No hay imagen que inspeccionar."));
    m_frame.View().SetHighlightedPixels({});
    m_frame.View().SetInspectedPixel(std::nullopt);
    return;
  }
  PixelExplanation explanation = Explain(*frame, *frame->shown, frame->index, x, y);
  QString note;
  if (std::optional<Marking> marking = MarkingOf(*frame, x, y)) {
    // The block and the tests as they stood when the pixel was marked; the
    // verdict stays this frame's.
    explanation.block = marking->explanation.block;
    explanation.tests = std::move(marking->explanation.tests);
    explanation.countNote = marking->explanation.countNote;
    explanation.pattern = marking->explanation.pattern;
    note = tr("Píxel marcado en el paso %1: los vecinos y las pruebas son los del paso %2, cuando se marcó.")
               .arg(marking->frame + 1)
               .arg(marking->frame);
  }
  // The template beside the block is the one the progress window shows for
  // this frame: the pass that made it. Before a run, the first pass's.
  if (explanation.pattern) {
    const bool made = frame->history && frame->index >= 1;
    if (made) explanation.pattern = StentifordTemplateOfFrame(static_cast<std::size_t>(frame->index));
    m_dock->SetPatternCaption(made ? tr("Plantilla de este paso") : tr("Plantilla de la primera pasada"));
  }
  m_frame.View().SetInspectedPixel(QPoint(x, y));
  QVector<QPoint> nearest;
  if (explanation.axis) {
    for (const BorderPoint& point : explanation.axis->nearest) nearest.append(QPoint(point.col, point.row));
  }
  m_frame.View().SetHighlightedPixels(nearest);
  m_dock->ShowExplanation(
      tr("Píxel %1, %2 · paso %3 · %4").arg(x).arg(y).arg(frame->index).arg(MethodName(frame->method)),
      explanation, frame->grey, note);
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
  // A step of the morphological skeleton names what its grey stands for.
  const MethodInfo* method = history ? FindMethod(history->Method()) : nullptr;
  if (document.UsesGreyPalette() && method && method->kind == MethodKind::Morphological) {
    if (*value == MORPH_ERODING) what += tr(", Eᵏ(X)");
    if (*value == MORPH_ADDED) what += tr(", añadido en este k");
    if (*value == MORPH_SKELETON_SO_FAR) what += tr(", esqueleto de k anteriores");
  }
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
