// Where a small window of the program goes so that it hides none of the
// picture: the progress window of a run and the export's progress.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ostrelo {

class CImageView;

// The part of the view where the picture is drawn, in screen coordinates;
// empty with no picture or a hidden view.
QRect PictureOnScreen(CImageView& view);

// The top-left corner, frame included, for a window whose frame is `size`:
// beside the main window (`mainFrame`, frame included) when the screen's
// `available` area has room there, else inside it in a corner clear of the
// `picture` shown (all in screen coordinates). Where no place is clear, the
// one hiding the least of the picture. Always on the screen when it fits.
QPoint PlaceClearOfPicture(const QRect& mainFrame, const QRect& picture, const QSize& size, const QRect& available);

// Moves `window` (a top-level widget of `mainWindow`) clear of `picture`.
// Its frame's size is guessed from the main window's borders until it has
// been shown once.
void MoveClearOfPicture(QWidget& window, const QWidget& mainWindow, const QRect& picture);

// The least width that shows `title` whole in a window manager's title bar,
// buttons included: the title in the bold font title bars commonly use.
int WidthForWholeTitle(const QString& title);

}  // namespace ostrelo
