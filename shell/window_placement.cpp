/*
 * Small windows are placed in global screen coordinates so that they hide as little of the picture
 * as possible. PictureAreaOf measures where the picture shows, PlaceClearOfPicture picks a corner
 * from that by pure geometry, and MoveClearOfPicture joins the two worlds by supplying frame sizes
 * and the screen. ResizeWithinScreen shares only the clamping step and centres its window instead.
 */
#include "shell/window_placement.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <limits>

#include "core/image_document.h"
#include "shell/image_view.h"

namespace ostrelo {
namespace {

constexpr int kGap = 8;  // between the window and what it stands beside

// Widened to 64 bits before multiplying, so large rectangles cannot overflow int.
std::int64_t Area(const QRect& rect) {
  return rect.isEmpty() ? 0 : static_cast<std::int64_t>(rect.width()) * rect.height();
}

// Inside `area` when it fits there; otherwise at its top-left, so the title
// bar stays reachable.
QPoint ClampInto(QPoint corner, const QSize& size, const QRect& area) {
  // QRect's right() is the last column inside, hence the + 1. In an area of columns 0 to 1919, a
  // 300 wide window at 1700 moves to 1620; one 2000 wide gives -80, which the outer max turns into
  // 0.
  corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - size.width())));
  corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - size.height())));
  return corner;
}

}  // namespace

PictureArea PictureAreaOf(CImageView& view) {
  QWidget* port = view.viewport();
  if (!view.isVisible()) return {};
  PictureArea area;
  area.view = QRect(port->mapToGlobal(QPoint(0, 0)), port->size());
  const std::optional<BmpInfoHeader> header = view.Document().Header();
  if (!header) return area;
  // The scroll offset is taken off before zooming, so only the part from the offset onward is
  // measured, then cut to the viewport.
  const int width = std::min(port->width(), CImageView::DestinationExtent(header->biWidth - view.ScrollX(), view.Zoom()));
  const int height =
      std::min(port->height(), CImageView::DestinationExtent(header->biHeight - view.ScrollY(), view.Zoom()));
  // Scrolled past its end, the picture has no visible part and its rectangle stays empty.
  if (width > 0 && height > 0) area.picture = QRect(area.view.topLeft(), QSize(width, height));
  return area;
}

// Candidates are tried in order of preference, and the first one that is wholly on screen and
// clear of the picture wins. With an empty picture, this is simply the first that fits.
QPoint PlaceClearOfPicture(const QRect& mainFrame, const PictureArea& area, const QSize& size,
                           const QRect& available) {
  const QRect& picture = area.picture;
  const QRect inside = area.view.isEmpty() ? mainFrame : area.view;
  const int top = picture.isEmpty() ? inside.top() : picture.top();
  const int inRight = inside.right() + 1 - kGap - size.width();
  const int inBottom = inside.bottom() + 1 - kGap - size.height();
  // Beside the window first, level with the picture; then the view's own
  // corners away from the picture, which is drawn from its top left.
  const std::array<QPoint, 6> candidates{{
      {mainFrame.right() + 1 + kGap, top},
      {mainFrame.left() - kGap - size.width(), top},
      {inRight, inBottom},
      {inRight, inside.top() + kGap},
      {inside.left() + kGap, inBottom},
      {mainFrame.left() + (mainFrame.width() - size.width()) / 2, mainFrame.bottom() + 1 + kGap},
  }};
  QPoint best = ClampInto(candidates[2], size, available);
  std::int64_t leastHidden = std::numeric_limits<std::int64_t>::max();
  for (const QPoint& candidate : candidates) {
    const QRect placed(candidate, size);
    const bool onScreen = available.contains(placed);
    const QPoint corner = onScreen ? candidate : ClampInto(candidate, size, available);
    const std::int64_t hidden = Area(QRect(corner, size).intersected(picture));
    // A clamped corner never ends the search, even when it hides nothing: a later candidate that
    // fits unmoved is preferred.
    if (onScreen && hidden == 0) return candidate;
    // Strictly less, so on a tie the earlier candidate stays.
    if (hidden < leastHidden) {
      leastHidden = hidden;
      best = corner;
    }
  }
  return best;
}

void MoveClearOfPicture(QWidget& window, const QWidget& mainWindow, const PictureArea& area) {
  const QScreen* screen = mainWindow.screen() ? mainWindow.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Until a window manager has framed it, the window's borders are taken to
  // be the main window's.
  QMargins borders(window.geometry().left() - window.frameGeometry().left(),
                   window.geometry().top() - window.frameGeometry().top(),
                   window.frameGeometry().right() - window.geometry().right(),
                   window.frameGeometry().bottom() - window.geometry().bottom());
  // Null borders mean that frame and client rectangles still coincide, as before the window is
  // first shown.
  if (borders.isNull()) {
    const QRect inner = mainWindow.geometry();
    const QRect outer = mainWindow.frameGeometry();
    borders = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  }
  const QSize frameSize = window.size().grownBy(borders);
  // QWidget::move positions the frame's corner, so the size passed must include the borders.
  window.move(PlaceClearOfPicture(mainWindow.frameGeometry(), area, frameSize, screen->availableGeometry()));
}

void ResizeWithinScreen(QWidget& window, const QSize& wanted) {
  const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    window.resize(wanted);
    return;
  }
  const QRect available = screen->availableGeometry();
  // Room for the window manager's frame around it.
  constexpr int kFrameRoom = 40;
  // The minimum size hint outranks the frame's room, but not the screen. With 800 x 600 available,
  // a wanted 1000 x 700 is cut to 780 x 560; a hint of 790 x 300 then makes it 790 x 560.
  const QSize size = wanted.boundedTo(available.size() - QSize(kFrameRoom / 2, kFrameRoom))
                         .expandedTo(window.minimumSizeHint().boundedTo(available.size()));
  window.resize(size);
  QRect placed = window.frameGeometry();
  // The real frame may not exist yet, so centring and clamping use the client size plus the
  // reserved room.
  placed.setSize(size + QSize(kFrameRoom / 2, kFrameRoom));
  placed.moveCenter(parent ? parent->frameGeometry().center() : available.center());
  window.move(ClampInto(placed.topLeft(), placed.size(), available));
}

int WidthForWholeTitle(const QString& title) {
  QFont font = QGuiApplication::font();
  font.setBold(true);
  // Room for an icon and three buttons, and the bar's own margins.
  constexpr int kButtons = 4 * 24 + 24;
  // A title 200 pixels wide gives 200 + 120 = 320.
  return QFontMetrics(font).horizontalAdvance(title) + kButtons;
}

}  // namespace ostrelo
