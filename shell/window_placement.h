// Where a small window of the program goes so that it hides none of the
// picture: the progress window of a run and the export's progress.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ostrelo {

class CImageView;

// In screen coordinates: the view, and the part of it where the picture is
// drawn (empty with no picture or a hidden view).
struct PictureArea {
  QRect view;
  QRect picture;
};
PictureArea PictureAreaOf(CImageView& view);

// The top-left corner, frame included, for a window whose frame is `size`:
// beside the main window (`mainFrame`, frame included) when the screen's
// `available` area has room there, else in a corner of the view clear of the
// picture, so that it covers neither the picture nor the docks. Where no
// place is clear, the one hiding the least of the picture. Always on the
// screen when it fits.
QPoint PlaceClearOfPicture(const QRect& mainFrame, const PictureArea& area, const QSize& size,
                           const QRect& available);

// Moves `window` (a top-level widget of `mainWindow`) clear of the picture.
// Its frame's size is guessed from the main window's borders until it has
// been shown once.
void MoveClearOfPicture(QWidget& window, const QWidget& mainWindow, const PictureArea& area);

// Sizes `window` to `wanted`, or less where its screen is smaller, and keeps
// it on that screen: a small screen still shows its title and its buttons.
void ResizeWithinScreen(QWidget& window, const QSize& wanted);

// The least width that shows `title` whole in a window manager's title bar,
// buttons included: the title in the bold font title bars commonly use.
int WidthForWholeTitle(const QString& title);

}  // namespace ostrelo
