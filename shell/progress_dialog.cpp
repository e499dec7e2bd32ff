// CProgressDialog and CStaticColor: the template of a Stentiford pass shown as
// nine cells under the label "Plantilla".
//
// Every call reaches these widgets on the GUI thread (the Qt UiPort runs the
// worker's requests there and waits for them), so ShowTemplate's writes of the
// cell values and the cells' paint never overlap and need no lock.
#include "shell/progress_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/pixel_values.h"
#include "shell/image_view.h"
#include "shell/window_placement.h"

namespace ostrelo {
namespace {

// Dialog units of the 8-point system font: 1.5 px across, 1.625 px down; a
// half pixel rounds down, so the 137 x 110 unit dialog is 205 x 179 px.
int DialogUnitsToPixels(int units, double pixelsPerUnit) {
  return static_cast<int>(std::ceil(units * pixelsPerUnit - 0.5));
}
QRect DialogUnitsRect(int left, int top, int width, int height) {
  constexpr double kAcross = 1.5;
  constexpr double kDown = 1.625;
  return QRect(DialogUnitsToPixels(left, kAcross), DialogUnitsToPixels(top, kDown),
               DialogUnitsToPixels(width, kAcross), DialogUnitsToPixels(height, kDown));
}

constexpr int kCellOrigin = 32;  // pixels, from the client area's corner
constexpr int kCellSize = 48;    // pixels, border included

}  // namespace

CStaticColor::CStaticColor(QWidget* parent) : QLabel(parent) {
  // A one-pixel plain box, like a bordered static control.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void CStaticColor::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  // One pixel in from the border: the ring between is never filled.
  const QRect inside = contentsRect().adjusted(1, 1, -1, -1);
  switch (m_color) {
    case PIXEL_OBJECT:
      painter.fillRect(inside, Qt::black);
      break;
    case PIXEL_BACKGROUND:
      painter.fillRect(inside, Qt::white);
      break;
    case CELL_ANY:
      // Drawn here rather than through setText, which would ask for another paint.
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(contentsRect(), Qt::AlignCenter, QStringLiteral("X"));
      break;
    default:
      break;  // any other value shows nothing
  }
}

// A window manager may offer a close button despite the hints; a run hides
// the window itself, so a close asked for from outside is refused.
void CProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

CProgressDialog::CProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowDoesNotAcceptFocus) {
  // The run is driven from the main window: showing this one, or a click on
  // it, must leave the keys there.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(tr("Progreso del algoritmo..."));
  // Wide enough for the whole title; the template stays centred.
  const QSize described = DialogUnitsRect(0, 0, 137, 110).size();
  setFixedSize(std::max(described.width(), WidthForWholeTitle(windowTitle())), described.height());
  const int shift = (width() - described.width()) / 2;

  auto* label = new QLabel(tr("Plantilla"), this);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setGeometry(DialogUnitsRect(7, 7, 123, 11).translated(shift, 0));

  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      auto* cell = new CStaticColor(this);
      cell->setGeometry(shift + kCellOrigin + kCellSize * j, kCellOrigin + kCellSize * i, kCellSize,
                        kCellSize);
      m_cells[static_cast<std::size_t>(3 * i + j)] = cell;
    }
  }

  // Centred until a run places it clear of the picture.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
  }
}

// A window the user minimised stays an icon when merely shown again.
void CProgressDialog::ShowForRun(const PictureArea& area) {
  if (MovedByUser()) m_placedByUser = true;
  if (!isVisible()) PlaceClear(area);
  showNormal();
  raise();
}

// Moved further than a window manager's borders would account for.
bool CProgressDialog::MovedByUser() const {
  constexpr int kMovedByUser = 48;
  return m_placedAt && (pos() - *m_placedAt).manhattanLength() > kMovedByUser;
}

void CProgressDialog::PlaceClear(const PictureArea& area) {
  if (m_placedByUser || !parentWidget()) return;
  MoveClearOfPicture(*this, *parentWidget()->window(), area);
  m_placedAt = pos();
}

void CProgressDialog::FollowView(CImageView& view) {
  m_view = &view;
  view.viewport()->installEventFilter(this);
}

bool CProgressDialog::eventFilter(QObject* watched, QEvent* event) {
  if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize && isVisible() && m_placedAt &&
      !MovedByUser()) {
    PlaceClear(PictureAreaOf(*m_view));
  }
  return QDialog::eventFilter(watched, event);
}

void CProgressDialog::ShowTemplate(const std::optional<Template>& cells) {
  if (!cells) {
    for (CStaticColor* cell : m_cells) cell->hide();
    return;
  }
  for (CStaticColor* cell : m_cells) cell->show();
  for (std::size_t k = 0; k < m_cells.size(); ++k) m_cells[k]->SetColor((*cells)[k]);
  update();  // the cells lie inside the dialog's area, so they repaint with it
}

}  // namespace ostrelo
