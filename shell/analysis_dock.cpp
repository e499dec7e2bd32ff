/*
 * Keeps a side panel and the picture's colours in step with the skeleton on show. A timer calls
 * Refresh, which decides whether the frame shown is a skeleton; Analyse then builds the branch
 * list and the pixel-to-branch map, and hands over to FillTable and Colour. m_analysis is the
 * state the other steps share: Forget empties it, and painting, picking and export do nothing
 * useful without it. Choice runs both ways through the table: a click on the picture selects a
 * row, and the selection signal outlines that branch in the picture.
 */
#include "shell/analysis_dock.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "export/skeleton_tables.h"
#include "i18n/language.h"
#include "run/run_control.h"
#include "run/run_history.h"
#include "shell/history_dock.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"

namespace ostrelo {

namespace {

const QString kShownKey = QStringLiteral("analysisDockShown");
const QString kByWidthKey = QStringLiteral("analysisByWidth");
const QString kLastFolderKey = QStringLiteral("lastFolder");
// Milliseconds between two looks at the run. A tick is cheap when neither the document version nor
// the frame has changed, as Refresh then returns before analysing.
constexpr int kFollowMs = 100;

// The order must match the header labels set in the dock's constructor. kColumns is no column but
// their count, so it stays last.
enum Column { kNumber, kType, kLength, kEuclidean, kPixels, kWidthMean, kWidthMin, kWidthMax, kFirst, kSecond, kColumns };

// A cell shown as text and sorted by a number of its own.
class SortItem : public QTableWidgetItem {
 public:
  SortItem(const QString& text, double key) : QTableWidgetItem(text) {
    setData(Qt::UserRole, key);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  // Comparing the keys puts 9 before 10, which comparing the texts would not. An item without a
  // key counts as 0, so every cell of a sortable column should be a SortItem.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
  }
};

QString Number(double value) { return LocaleOf(InstalledLanguage()).toString(value, 'f', 2); }

// Enumerators are matched one by one without a default, so a compiler that checks enum switches
// can point out a new branch type here and in PartOf.
QString TypeName(BranchType type) {
  switch (type) {
    case BranchType::EndToEnd: return CAnalysisDock::tr("extremo–extremo");
    case BranchType::EndToJunction: return CAnalysisDock::tr("extremo–unión");
    case BranchType::JunctionToJunction: return CAnalysisDock::tr("unión–unión");
    case BranchType::Cycle: return CAnalysisDock::tr("ciclo");
  }
  return {};
}

SkeletonPart PartOf(BranchType type) {
  switch (type) {
    case BranchType::EndToEnd: return SkeletonPart::EndToEnd;
    case BranchType::EndToJunction: return SkeletonPart::EndToJunction;
    case BranchType::JunctionToJunction: return SkeletonPart::JunctionToJunction;
    case BranchType::Cycle: return SkeletonPart::Cycle;
  }
  return SkeletonPart::EndToEnd;
}

// Viridis at a few stops: dark blue to yellow, evenly brighter.
constexpr std::array<std::array<int, 3>, 6> kRamp{{
    {{68, 1, 84}}, {{65, 68, 135}}, {{42, 120, 142}}, {{34, 168, 132}}, {{122, 209, 81}}, {{253, 231, 37}}}};

QPixmap RampPixmap(int width, int height) {
  QImage ramp(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    // Each column is one sample of the scale: at width 200, x = 0 has the low colour and x = 199
    // the high one.
    const QRgb colour = WidthColour(x, 0, std::max(width - 1, 1)).rgb();
    for (int y = 0; y < height; ++y) ramp.setPixel(x, y, colour);
  }
  return QPixmap::fromImage(ramp);
}

QLabel* Swatch(const QColor& colour, QWidget* parent) {
  auto* swatch = new QLabel(parent);
  swatch->setFixedSize(14, 14);
  swatch->setStyleSheet(QStringLiteral("background:%1; border:1px solid #444;").arg(colour.name()));
  return swatch;
}

// Gives no path when the dialog is cancelled. Paths pass through encodeName and decodeName both
// ways, so file names with accents survive the change between QString and the file system's bytes.
std::optional<std::filesystem::path> ChooseAnalysisFile(QWidget* owner, const std::filesystem::path& preset) {
  QFileDialog dialog(owner, CAnalysisDock::tr("Exportar el análisis"), QFile::decodeName(preset.c_str()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({CAnalysisDock::tr("Tabla CSV (*.csv)"), CAnalysisDock::tr("JSON (*.json)"),
                         CAnalysisDock::tr("Grafo GraphML (*.graphml)")});
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Typing a bare name must yield the format chosen in the filter list. From "JSON (*.json)" the
  // text after the last dot is "json)", and dropping one character leaves "json". This needs one
  // pattern per filter with the parenthesis at the very end, in translations too.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const qsizetype dot = filter.lastIndexOf(u'.');
    dialog.setDefaultSuffix(filter.mid(dot + 1).chopped(1));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
}

}  // namespace

// Both the legend and the painted picture take their colours from here, so a change keeps the two
// in agreement.
QColor PartColour(SkeletonPart part) {
  // Okabe and Ito's palette, which readers with any common colour-vision
  // deficiency still tell apart.
  switch (part) {
    case SkeletonPart::End: return QColor(0xD5, 0x5E, 0x00);                 // vermilion
    case SkeletonPart::Junction: return QColor(0x00, 0x72, 0xB2);            // blue
    case SkeletonPart::Isolated: return QColor(0x00, 0x00, 0x00);            // black
    case SkeletonPart::EndToEnd: return QColor(0xE6, 0x9F, 0x00);            // orange
    case SkeletonPart::EndToJunction: return QColor(0x56, 0xB4, 0xE9);       // sky blue
    case SkeletonPart::JunctionToJunction: return QColor(0x00, 0x9E, 0x73);  // bluish green
    case SkeletonPart::Cycle: return QColor(0xCC, 0x79, 0xA7);               // reddish purple
  }
  return Qt::black;
}

// Interpolates between neighbouring stops of kRamp. Width 3 between 2 and 6 gives t = 0.25 and
// position 1.25, so a quarter of the way from stop 1 to stop 2: (59, 81, 137).
QColor WidthColour(double width, double low, double high) {
  // Equal bounds, as with a single measured branch, give the low colour instead of a division by
  // zero.
  const double t = high > low ? std::clamp((width - low) / (high - low), 0.0, 1.0) : 0.0;
  const double position = t * static_cast<double>(kRamp.size() - 1);
  // The cap keeps k + 1 inside the ramp. At t = 1 the position is 5, k becomes 4 and f becomes 1,
  // which lands exactly on the last stop.
  const auto k = std::min(static_cast<std::size_t>(position), kRamp.size() - 2);
  const double f = position - static_cast<double>(k);
  std::array<int, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(std::lround(kRamp[k][c] + f * (kRamp[k + 1][c] - kRamp[k][c])));
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

// Only builds the widgets; CAnalysisView makes the connections and fills them in. Each widget has
// a Qt parent, which deletes it.
CAnalysisDock::CAnalysisDock(QWidget* parent) : QDockWidget(tr("Análisis del esqueleto"), parent) {
  // QMainWindow tells docks apart by object name when it saves and restores a layout, so this name
  // stays fixed and untranslated.
  setObjectName(QStringLiteral("analysisDock"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  m_summary = new QLabel(body);
  m_summary->setObjectName(QStringLiteral("analysisSummary"));
  m_summary->setWordWrap(true);
  m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_summary);

  m_table = new QTableWidget(0, kColumns, body);
  m_table->setObjectName(QStringLiteral("branchTable"));
  m_table->setHorizontalHeaderLabels({tr("Rama"), tr("Tipo"), tr("Longitud"), tr("Euclídea"), tr("Píxeles"),
                                      tr("Anchura media"), tr("Anchura mín."), tr("Anchura máx."),
                                      tr("Extremo 1"), tr("Extremo 2")});
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->setSortingEnabled(true);
  m_table->sortByColumn(kNumber, Qt::AscendingOrder);
  m_table->setMinimumWidth(320);
  layout->addWidget(m_table, 1);

  m_byWidth = new QCheckBox(tr("Colorear por anchura"), body);
  m_byWidth->setObjectName(QStringLiteral("colourByWidth"));
  layout->addWidget(m_byWidth);

  m_legend = new QWidget(body);
  m_legend->setObjectName(QStringLiteral("partLegend"));
  auto* legend = new QGridLayout(m_legend);
  legend->setContentsMargins(0, 0, 0, 0);
  const std::array<std::pair<SkeletonPart, QString>, 7> parts{{
      {SkeletonPart::End, tr("extremo")},
      {SkeletonPart::Junction, tr("unión")},
      {SkeletonPart::Isolated, tr("píxel aislado")},
      {SkeletonPart::EndToEnd, tr("rama extremo–extremo")},
      {SkeletonPart::EndToJunction, tr("rama extremo–unión")},
      {SkeletonPart::JunctionToJunction, tr("rama unión–unión")},
      {SkeletonPart::Cycle, tr("ciclo")},
  }};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // Two entries per row, each taking a swatch column and a label column: entry 3 goes to row 1,
    // columns 2 and 3.
    const int row = static_cast<int>(k / 2);
    const int column = static_cast<int>(k % 2) * 2;
    legend->addWidget(Swatch(PartColour(parts[k].first), m_legend), row, column);
    legend->addWidget(new QLabel(parts[k].second, m_legend), row, column + 1);
  }
  layout->addWidget(m_legend);

  m_colourBar = new QWidget(body);
  m_colourBar->setObjectName(QStringLiteral("widthColourBar"));
  auto* bar = new QVBoxLayout(m_colourBar);
  bar->setContentsMargins(0, 0, 0, 0);
  auto* ramp = new QLabel(m_colourBar);
  ramp->setPixmap(RampPixmap(200, 12));
  bar->addWidget(ramp);
  m_colourBarLabel = new QLabel(m_colourBar);
  bar->addWidget(m_colourBarLabel);
  m_colourBar->hide();
  layout->addWidget(m_colourBar);

  m_export = new QPushButton(tr("Exportar..."), body);
  m_export->setObjectName(QStringLiteral("exportAnalysis"));
  m_export->setToolTip(tr("Guarda la tabla de ramas en CSV, JSON o GraphML"));
  layout->addWidget(m_export, 0, Qt::AlignLeft);
  setWidget(body);
}

// The order matters: the stored settings are applied around the connections so that restoring the
// check box triggers nothing, while restoring the visibility starts the timer through its handler.
// The frame owns both this object and the dock.
CAnalysisView::CAnalysisView(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_chooseFile(&ChooseAnalysisFile) {
  m_dock = new CAnalysisDock(&frame);
  frame.addDockWidget(Qt::RightDockWidgetArea, m_dock);
  m_dock->hide();
  QAction* toggle = m_dock->toggleViewAction();
  toggle->setText(tr("&Análisis del esqueleto"));
  toggle->setStatusTip(tr("Muestra u oculta el análisis del esqueleto: ramas, extremos y uniones"));
  m_follow = new QTimer(this);
  m_follow->setInterval(kFollowMs);
  connect(m_follow, &QTimer::timeout, this, &CAnalysisView::Refresh);
  connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) {
      // Hiding removed the colours from the view, so the remembered version is dropped to make
      // Refresh analyse again even if the picture is the same.
      m_analysedVersion.reset();
      Refresh();
      m_follow->start();
    } else if (m_dock->isHidden()) {
      // Hidden, not only covered by a tab: the view goes back to how it was.
      m_follow->stop();
      m_frame.View().SetColourPicture({});
      m_frame.View().SetHighlightedPixels({});
    }
  });
  connect(m_dock->Table(), &QTableWidget::itemSelectionChanged, this, &CAnalysisView::OnRowChosen);
  connect(&frame.View(), &CImageView::PixelClicked, this, &CAnalysisView::OnPixelClicked);
  connect(m_dock->ExportButton(), &QPushButton::clicked, this, &CAnalysisView::OnExport);
  // Set before toggled is connected, so restoring the choice neither writes the setting back nor
  // paints.
  m_dock->ByWidth()->setChecked(QSettings().value(kByWidthKey, false).toBool());
  connect(m_dock->ByWidth(), &QCheckBox::toggled, this, [this](bool on) {
    QSettings().setValue(kByWidthKey, on);
    Colour();
  });
  // Tests isHidden rather than isVisible, so a dock that is merely behind another tab is
  // remembered as shown.
  connect(&frame, &CMainFrame::Closing, this, [this] { QSettings().setValue(kShownKey, !m_dock->isHidden()); });
  // Comes after the connections, because a dock shown here relies on the visibilityChanged handler
  // for its first analysis.
  m_dock->setVisible(QSettings().value(kShownKey, false).toBool());
}

QAction* CAnalysisView::ToggleAction() const { return m_dock->toggleViewAction(); }

// The checks run from cheap to costly, and the first that fails ends the tick. Each refusal leaves
// its reason in the summary through Forget.
void CAnalysisView::Refresh() {
  if (m_dock->isHidden()) return;
  RunControl& run = m_frame.Run();
  ImageDocument& document = m_frame.Document();
  // A frame being computed is no skeleton yet, and its picture changes under the colours.
  if (run.StepInProgress()) {
    // Guarded by m_analysis so the panel is cleared once at the start of a step, not on every tick
    // while it lasts.
    if (m_analysis) Forget(tr("Se analiza el esqueleto cuando la ejecución está en pausa o ha terminado."));
    // Forces a fresh decision at the next pause, even if version and frame number turn out the
    // same as before.
    m_analysedVersion.reset();
    return;
  }
  const std::uint64_t version = document.Version();
  const ShownFrame shown = FrameShownBy(run);
  const std::size_t frameShown = shown.history ? shown.index : 0;
  // An empty m_analysedVersion equals no version, so a reset always gets past this test. The pair
  // is stored before the checks below, so a refused frame is not refused again on each tick.
  if (m_analysedVersion == version && m_analysedFrame == frameShown) return;
  m_analysedVersion = version;
  m_analysedFrame = frameShown;
  if (!document.HasImage()) return Forget(tr("Abra una imagen y ejecute un método."));
  if (document.UsesGreyPalette()) return Forget(tr("La imagen muestra distancias, no un esqueleto."));
  // A frame before the method's end is a shape, not a skeleton: its graph
  // means little and takes seconds on a large picture.
  if (!ShowsASkeleton(shown)) {
    return Forget(tr("El análisis es del esqueleto: del último paso del método y de los pasos de la poda."));
  }
  Analyse();
}

// Accepts pruning frames, and the last frame of a run that completed. As a side effect it notes
// the history and frame count of a completed run, which lets that frame be recognised later while
// another run is in progress. With 40 frames noted, index 39 passes and 38 does not.
bool CAnalysisView::ShowsASkeleton(const ShownFrame& shown) {
  const RunControl& run = m_frame.Run();
  if (!shown.history || shown.count == 0) return false;
  if (!run.RunInProgress() && !run.EndedByStop() && !run.RanOutOfMemory()) {
    // Kept to compare identity; the pointer is not followed here and does not keep the history
    // alive.
    m_finishedRun = shown.history.get();
    m_finishedFrames = shown.count;
  }
  if (shown.history->Info(shown.index).stage == FrameStage::Pruning) return true;
  return m_finishedRun == shown.history.get() && shown.index + 1 == m_finishedFrames;
}

void CAnalysisView::Forget(const QString& why) {
  // Cleared before the table, so a selection signal sent while the rows go finds no analysis and
  // outlines nothing.
  m_analysis.reset();
  m_owner.clear();
  m_dock->Summary()->setText(why);
  m_dock->Table()->setRowCount(0);
  m_frame.View().SetColourPicture({});
  m_frame.View().SetHighlightedPixels({});
  m_dock->ExportButton()->setEnabled(false);
}

void CAnalysisView::Analyse() {
  // Read before FillTable clears the selection, to choose the same number again at the end.
  const std::optional<std::int64_t> chosen = ChosenBranch();
  m_analysis = AnalyzeDocument(m_frame.Document());
  if (!m_analysis) return Forget(tr("Abra una imagen y ejecute un método."));
  // Key multiplies by m_cols, so the width must be set before m_owner is filled.
  m_cols = m_frame.Document().Width();
  m_owner.clear();
  for (std::size_t b = 0; b < m_analysis->branches.size(); ++b) {
    const std::vector<GridCell>& path = m_analysis->branches[b].path;
    // Inner pixels are claimed first, leaving out both ends: a path of 5 cells claims cells 1 to
    // 3. Writing the bound as k + 1 keeps an empty path from wrapping around.
    for (std::size_t k = 1; k + 1 < path.size(); ++k) m_owner[Key(path[k].col, path[k].row)] = static_cast<std::int64_t>(b);
  }
  for (std::size_t b = 0; b < m_analysis->branches.size(); ++b) {
    // The ends come second and take only pixels still free. Where branches 2, 5 and 7 share a
    // junction pixel that is inside no path, a click there chooses branch 2.
    for (const GridCell& cell : m_analysis->branches[b].path) m_owner.try_emplace(Key(cell.col, cell.row), static_cast<std::int64_t>(b));
  }
  const SkeletonSummary& s = m_analysis->summary;
  // Each arg call fills the lowest marker left, so the calls must keep the order %1 to %9.
  m_dock->Summary()->setText(
      tr("Píxeles del esqueleto: %1 · componentes: %2 · ciclos: %3\n"
         "Extremos: %4 · uniones: %5 (%6 píxeles) · aislados: %7\n"
         "Ramas: %8 · longitud total: %9 px")
          .arg(s.skeletonPixels)
          .arg(s.components)
          .arg(s.loops)
          .arg(s.ends)
          .arg(s.junctions)
          .arg(s.junctionPixels)
          .arg(s.isolated)
          .arg(s.branches)
          .arg(Number(s.totalLength.Pixels())));
  m_dock->ExportButton()->setEnabled(true);
  FillTable();
  Colour();
  // Only the number carries over, so after a change of skeleton it may denote a different branch.
  // A number past the new end is not chosen.
  if (chosen && *chosen < static_cast<std::int64_t>(m_analysis->branches.size())) ChooseBranch(*chosen);
}

void CAnalysisView::FillTable() {
  QTableWidget& table = *m_dock->Table();
  // Rebuilding would otherwise run OnRowChosen on a half-filled table.
  const QSignalBlocker quiet(&table);
  // With sorting on, setting a cell in the sorted column can move its row, and the remaining cells
  // would land in another branch's row.
  table.setSortingEnabled(false);
  table.clearSelection();
  table.setRowCount(static_cast<int>(m_analysis->branches.size()));
  const double cols = std::max(m_cols, 1);
  for (std::size_t b = 0; b < m_analysis->branches.size(); ++b) {
    const Branch& branch = m_analysis->branches[b];
    const int row = static_cast<int>(b);
    const auto put = [&](int column, const QString& text, double key) { table.setItem(row, column, new SortItem(text, key)); };
    put(kNumber, QString::number(b), static_cast<double>(b));
    // Types sort by their enumerator value, so the order does not change with the language.
    put(kType, TypeName(branch.type), static_cast<double>(branch.type));
    put(kLength, Number(branch.length.Pixels()), branch.length.Pixels());
    put(kEuclidean, Number(branch.euclidean), branch.euclidean);
    put(kPixels, QString::number(branch.pixels), static_cast<double>(branch.pixels));
    // A branch without widths sorts before every measured one.
    const auto width = [&](int column, double WidthRange::*part) {
      if (branch.width) {
        put(column, Number((*branch.width).*part), (*branch.width).*part);
      } else {
        put(column, QString(), -1);
      }
    };
    width(kWidthMean, &WidthRange::mean);
    width(kWidthMin, &WidthRange::min);
    width(kWidthMax, &WidthRange::max);
    const auto point = [&](int column, const GridCell& cell) {
      // The key is the reading order: with 100 columns, (5, 2) gives 205 and (0, 3) gives 300, so
      // points sort by row and then by column.
      put(column, QStringLiteral("(%1, %2)").arg(cell.col).arg(cell.row), cell.row * cols + cell.col);
    };
    point(kFirst, branch.first);
    point(kSecond, branch.second);
  }
  // Sorts at once by the column in use. From here on a row number is not a branch number, which is
  // why ChosenBranch and ChooseBranch go by the key in kNumber.
  table.setSortingEnabled(true);
  table.resizeColumnsToContents();
}

// Paints in layers, later ones over earlier: object and marked pixels, isolated nodes, branch
// paths, then the end marks. Where paths share a pixel, the later branch's colour stays unless an
// end mark covers it.
void CAnalysisView::Colour() {
  if (!m_analysis) return;
  const ImageDocument& document = m_frame.Document();
  QImage picture(document.Width(), document.Height(), QImage::Format_RGB32);
  if (picture.isNull()) return;  // no memory: the view keeps the plain image
  picture.fill(Qt::white);
  const bool byWidth = m_dock->ByWidth()->isChecked();
  double low = 0;
  double high = 0;
  bool anyWidth = false;
  // The scale spans the branches' mean widths, not their extremes: means of 3, 5 and 8 give 3 to
  // 8. Branches without a width don't count towards it.
  for (const Branch& branch : m_analysis->branches) {
    if (!branch.width) continue;
    low = anyWidth ? std::min(low, branch.width->mean) : branch.width->mean;
    high = anyWidth ? std::max(high, branch.width->mean) : branch.width->mean;
    anyWidth = true;
  }
  // Pixels on no path are junction pixels inside a cluster, or isolated.
  const std::optional<std::vector<std::uint8_t>> working = document.WorkingImage();
  if (working) {
    // Any object pixel starts in the junction colour; the layers that follow repaint those that
    // belong to an isolated node or a path.
    const SkeletonPart lone = SkeletonPart::Junction;
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      // The working image has no padding between rows, while the QImage's rows are reached through
      // scanLine. Widening before the product avoids int overflow on large pictures.
      const std::uint8_t* pixels = working->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width());
      for (int x = 0; x < picture.width(); ++x) {
        if (pixels[x] == PIXEL_OBJECT) line[x] = PartColour(lone).rgb();
        // A spur being pruned is no longer skeleton, but still shown marked.
        if (pixels[x] == PIXEL_MARKED) line[x] = qRgb(255, 0, 0);
      }
    }
  }
  for (const SkeletonNode& node : m_analysis->nodes) {
    if (node.kind == NodeKind::Isolated) picture.setPixel(static_cast<int>(node.x), static_cast<int>(node.y), PartColour(SkeletonPart::Isolated).rgb());
  }
  for (const Branch& branch : m_analysis->branches) {
    const QRgb colour = byWidth ? (branch.width ? WidthColour(branch.width->mean, low, high) : QColor(Qt::gray)).rgb()
                                : PartColour(PartOf(branch.type)).rgb();
    for (const GridCell& cell : branch.path) picture.setPixel(cell.col, cell.row, colour);
  }
  if (!byWidth) {
    // A node is one pixel: its colour also fills the background around it,
    // so it can be found at any zoom without hiding a branch's pixels.
    const QRgb white = QColor(Qt::white).rgb();
    for (const Branch& branch : m_analysis->branches) {
      if (branch.path.empty() || branch.type == BranchType::Cycle) continue;
      for (const auto& [cell, node] : {std::pair{branch.first, branch.firstNode}, std::pair{branch.second, branch.secondNode}}) {
        // The index is not checked, so firstNode and secondNode of every branch that gets this far
        // must be valid positions in nodes.
        const NodeKind kind = m_analysis->nodes[static_cast<std::size_t>(node)].kind;
        const QRgb colour = PartColour(kind == NodeKind::End ? SkeletonPart::End : SkeletonPart::Junction).rgb();
        picture.setPixel(cell.col, cell.row, colour);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = cell.col + dx;
            const int y = cell.row + dy;
            // Filling only white pixels keeps skeleton pixels and earlier marks intact. The valid
            // test comes first because a node at (0, 0) has five of the nine positions outside the
            // picture.
            if (picture.valid(x, y) && picture.pixel(x, y) == white) picture.setPixel(x, y, colour);
          }
        }
      }
    }
  }
  m_dock->Legend()->setVisible(!byWidth);
  m_dock->ColourBar()->setVisible(byWidth);
  m_dock->ColourBarLabel()->setText(anyWidth ? tr("Anchura media de cada rama: %1 px … %2 px").arg(Number(low), Number(high))
                                             : tr("Sin anchuras: la imagen no tiene fondo."));
  m_frame.View().SetColourPicture(std::move(picture));
}

// Rows are selected whole, so one choice returns a cell per column; the one in kNumber holds the
// branch number whatever the sort order.
std::optional<std::int64_t> CAnalysisView::ChosenBranch() const {
  const QList<QTableWidgetItem*> chosen = m_dock->Table()->selectedItems();
  for (const QTableWidgetItem* item : chosen) {
    if (item->column() == kNumber) return static_cast<std::int64_t>(item->data(Qt::UserRole).toDouble());
  }
  return std::nullopt;
}

// Unique only for x from 0 to m_cols - 1: with 100 columns, (5, 2) gives 205, and so would (105,
// 1). The product is taken in 64 bits.
std::int64_t CAnalysisView::Key(int x, int y) const { return static_cast<std::int64_t>(y) * m_cols + x; }

std::optional<std::int64_t> CAnalysisView::BranchAt(int x, int y) const {
  const auto found = m_owner.find(Key(x, y));
  if (found == m_owner.end()) return std::nullopt;
  return found->second;
}

// Searches the rows because sorting moves them. An unknown number leaves the selection as it is.
void CAnalysisView::ChooseBranch(std::int64_t branch) {
  QTableWidget& table = *m_dock->Table();
  for (int row = 0; row < table.rowCount(); ++row) {
    const QTableWidgetItem* item = table.item(row, kNumber);
    if (item && static_cast<std::int64_t>(item->data(Qt::UserRole).toDouble()) == branch) {
      // A changed selection emits itemSelectionChanged, so OnRowChosen draws the outline and
      // callers need not.
      table.selectRow(row);
      table.scrollToItem(item);
      return;
    }
  }
}

// With nothing chosen the outline stays empty, and passing it on removes the previous highlight.
void CAnalysisView::OnRowChosen() {
  const std::optional<std::int64_t> chosen = ChosenBranch();
  QVector<QPoint> outline;
  if (chosen && m_analysis && *chosen < static_cast<std::int64_t>(m_analysis->branches.size())) {
    for (const GridCell& cell : m_analysis->branches[static_cast<std::size_t>(*chosen)].path) outline.append(QPoint(cell.col, cell.row));
  }
  m_frame.View().SetHighlightedPixels(std::move(outline));
}

// A click on a pixel of no branch keeps the current choice.
void CAnalysisView::OnPixelClicked(int x, int y) {
  if (m_dock->isHidden() || !m_analysis) return;
  if (const std::optional<std::int64_t> branch = BranchAt(x, y)) ChooseBranch(*branch);
}

// The file name's ending selects the format. Whatever the outcome, a message goes to the status
// bar; the result is true only when the file was written.
bool CAnalysisView::ExportTo(const std::filesystem::path& file) {
  const QString name = QFile::decodeName(file.filename().c_str());
  const std::optional<AnalysisFormat> format = AnalysisFormatOf(file);
  QString message;
  bool written = false;
  if (!m_analysis) {
    message = tr("No hay análisis que exportar: abra una imagen y ejecute un método.");
  } else if (!format) {
    message = tr("No se ha exportado %1: el nombre debe acabar en .csv, .json o .graphml.").arg(name);
  } else {
    written = WriteAnalysisFile(file, *m_analysis, *format);
    message = written ? tr("Análisis guardado en %1.").arg(name) : tr("No se ha podido guardar el análisis en %1.").arg(name);
  }
  m_frame.ShowStatusText(message);
  return written;
}

void CAnalysisView::OnExport() {
  if (!m_analysis) return;
  const QString folder = QSettings().value(kLastFolderKey).toString();
  // With no folder stored, the preset is the bare file name.
  const std::filesystem::path preset =
      std::filesystem::path(QFile::encodeName(folder).toStdString()) / "esqueleto.csv";
  // The timer can still fire while a modal dialog is open, so the analysis may be replaced or
  // dropped meanwhile. ExportTo therefore tests m_analysis again and writes the one current at
  // that moment.
  const std::optional<std::filesystem::path> chosen = m_chooseFile(&m_frame, preset);
  if (chosen) ExportTo(*chosen);
}

}  // namespace ostrelo
