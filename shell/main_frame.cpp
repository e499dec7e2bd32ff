// CMainFrame: builds the window's controls, keeps the threshold controls in
// place, re-thresholds when the slider moves and hands toolbar presses on to
// the application.
//
// The slider rule: while the thumb is dragged only the value box follows it;
// any other movement (release, keys, clicks in the channel) also thresholds
// the image again, so a drag costs one re-threshold instead of hundreds.
#include "shell/main_frame.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <memory>
#include <optional>
#include <vector>

#include "core/threshold.h"
#include "run/run_control.h"
#include "shell/background_job.h"
#include "shell/image_view.h"
#include "shell/lock_key_panes.h"
#include "shell/progress_dialog.h"
#include "shell/qt_ui_port.h"
#include "shell/text_box_keys.h"

// Resources compiled into a static library are linked only when referenced,
// and the macro that references them must live outside any namespace.
static void InitOstreloResources() { Q_INIT_RESOURCE(ostrelo); }

namespace ostrelo {

namespace {

// The toolbar's images, one per slot in slot order.
constexpr std::array<const char*, kToolbarSlotCount> kSlotImages{
    ":/ostrelo/toolbar_open.xpm", ":/ostrelo/toolbar_step.xpm",
    ":/ostrelo/toolbar_fast_forward.xpm", ":/ostrelo/toolbar_stop.xpm",
    ":/ostrelo/toolbar_restart.xpm"};
constexpr QSize kButtonImageSize(16, 15);

// The controls' places were laid out for an 8-point font. With a larger
// system font "Threshold" and "-255" would be cut short, so these controls
// take the largest size at which `text` fits in `width` pixels.
void FitFont(QWidget* control, const QString& text, int width) {
  constexpr qreal kSmallestPoints = 6.0;
  QFont font = control->font();
  if (font.pointSizeF() <= 0) return;  // sized in pixels: leave it
  while (font.pointSizeF() > kSmallestPoints && QFontMetrics(font).horizontalAdvance(text) > width) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  control->setFont(font);
}

// `growth` pixels more for the slider, the controls left of it moved so much further left.
void Place(QWidget* control, const ControlPlace& place, int cx, int bandTop, int growth = 0) {
  const bool slider = place.fromRight == kThresholdSliderPlace.fromRight;
  control->setGeometry(cx - place.fromRight - growth, bandTop + place.y, place.width + (slider ? growth : 0),
                       place.height);
  control->raise();  // the toolbar was made after them and would cover them
}

}  // namespace

CMainFrame::CMainFrame()
    : m_imageView(std::make_unique<CImageView>(m_document, this)),
      m_progressDialog(std::make_unique<CProgressDialog>(this)),
      m_thresholding(std::make_unique<CBackgroundJob>()),
      m_uiPort(std::make_unique<QtUiPort>(*this)),
      m_runControl(std::make_unique<RunControl>(m_document, *m_uiPort)) {
  m_runControl->KeepEveryFrame(true);  // so the user can go back
  InitOstreloResources();
  OnSizing();
}

CMainFrame::~CMainFrame() {
  // The base class deletes the children after this frame is gone; a box that
  // loses its focus then must not call back into it.
  if (m_valueBox) m_valueBox->disconnect(this);
}

bool CMainFrame::LoadFrame() {
  setWindowTitle(QStringLiteral("Ostrelo"));
  // The program leaves the first size to the desktop; three quarters of the
  // screen is what desktops commonly give a new main window.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    resize(screen->availableGeometry().size() * 3 / 4);
  }
  return OnCreate() == 0;
}

int CMainFrame::OnCreate() {
  setCentralWidget(m_imageView.get());
  // The threshold controls sit below the menu bar, so they follow its height.
  menuBar()->installEventFilter(this);
  m_statusBar = statusBar();
  m_lockKeyPanes = new CLockKeyPanes(*m_statusBar);
  CreateThresholdControls();
  if (!CreateToolBar()) return -1;
  setFocusProxy(m_imageView.get());
  KeepKeysInTextBoxes(this);
  connect(m_imageView.get(), &CImageView::PaintFailed, this, &CMainFrame::ShowStatusText);
  m_progressDialog->FollowView(*m_imageView);
  setAcceptDrops(true);
  return 0;
}

void CMainFrame::CreateThresholdControls() {
  m_thresholdLabel = new QLabel(tr("Threshold"), this);
  m_thresholdLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FitFont(m_thresholdLabel, m_thresholdLabel->text(), kThresholdLabelPlace.width);

  m_valueBox = new QLineEdit(this);
  m_valueBox->setAlignment(Qt::AlignCenter);
  // Typed in: Enter applies the value, clamped into the slider's range;
  // leaving the box without Enter shows the threshold again.
  m_valueBox->setObjectName(QStringLiteral("thresholdValue"));
  m_valueBox->setFocusPolicy(Qt::ClickFocus);
  m_valueBox->setEnabled(false);
  m_valueBox->setToolTip(tr("Escriba un umbral de %1 a %2 y pulse Intro").arg(kThresholdMin).arg(kThresholdMax));
  connect(m_valueBox, &QLineEdit::returnPressed, this, &CMainFrame::ApplyTypedThreshold);
  connect(m_valueBox, &QLineEdit::editingFinished, this, [this] {
    if (!m_valueBox->hasFocus()) ShowThresholdValue(m_thresholdSlider->value());
  });
  // Inside the box's frame and Qt's fixed text margins of 2 pixels a side.
  constexpr int kBoxInnerWidth = kValueBoxPlace.width - 8;
  FitFont(m_valueBox, QString::number(kThresholdMin), kBoxInnerWidth);

  m_thresholdSlider = new QSlider(Qt::Horizontal, this);
  m_thresholdSlider->setRange(kThresholdMin, kThresholdMax);
  // Set before the signals are connected: placing the thumb is no movement.
  m_thresholdSlider->setValue(static_cast<int>(m_document.Threshold()));
  connect(m_thresholdSlider, &QSlider::valueChanged, this,
          [this] { OnHScroll(m_thresholdSlider->isSliderDown()); });
  connect(m_thresholdSlider, &QSlider::sliderReleased, this, [this] { OnHScroll(false); });

  m_autoThresholdButton = new QPushButton(tr("Auto"), this);
  m_autoThresholdButton->setToolTip(tr("Umbral automático: el de Otsu para los grises de la imagen"));
  m_autoThresholdButton->setFocusPolicy(Qt::NoFocus);  // the keys stay with the view
  m_autoThresholdButton->setEnabled(false);
  FitFont(m_autoThresholdButton, m_autoThresholdButton->text(), kAutoThresholdPlace.width - 8);
  connect(m_autoThresholdButton, &QPushButton::clicked, this, [this] { emit CommandIssued(ID_AUTO_THRESHOLD); });
}

bool CMainFrame::CreateToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("toolBar"));
  m_toolBar->setMovable(true);
  m_toolBar->setFloatable(true);
  m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  m_toolBar->setIconSize(kButtonImageSize);
  m_toolBar->installEventFilter(this);
  for (std::size_t slot = 0; slot < m_slotActions.size(); ++slot) {
    const QPixmap image(QString::fromLatin1(kSlotImages[slot]));
    if (image.isNull()) return false;
    // No text and no tooltip: the toolbar's commands have no strings.
    auto* action = new QAction(QIcon(image), QString(), this);
    m_slotActions[slot] = action;
    m_toolBar->addAction(action);
    if (slot == 0) m_toolBar->addSeparator();
    connect(action, &QAction::triggered, this, [this, slot] { emit CommandIssued(m_slotCommands[slot]); });
    // Pointing at a button shows its prompt, and none of them has one.
    connect(action, &QAction::hovered, this, [this] { ShowStatusText(QString()); });
    SetButtonInfo(static_cast<int>(slot), kSlotStartCommands[slot]);
  }
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  return true;
}

void CMainFrame::ApplyLook(const StateLook& look) {
  m_thresholdSlider->setEnabled(look.sliderEnabled);
  m_valueBox->setEnabled(look.sliderEnabled);
  m_autoThresholdButton->setEnabled(look.sliderEnabled && m_document.HasImage());
  if (look.statusText) ShowStatusText(QCoreApplication::translate(kStateLookContext, look.statusText->c_str()));
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) {
    SetButtonInfo(slot, look.slotCommands[static_cast<std::size_t>(slot)]);
  }
}

void CMainFrame::ShowThresholdValue(int value) { m_valueBox->setText(QString::number(value)); }

void CMainFrame::ApplyTypedThreshold() {
  bool number = false;
  const int typed = m_valueBox->text().trimmed().toInt(&number);
  const int value = std::clamp(typed, kThresholdMin, kThresholdMax);
  if (!number) {
    ShowStatusText(tr("El umbral es un número entero de %1 a %2.").arg(kThresholdMin).arg(kThresholdMax));
  } else if (value != typed) {
    ShowStatusText(tr("El umbral va de %1 a %2: se usa %3.").arg(kThresholdMin).arg(kThresholdMax).arg(value));
  }
  if (number) m_thresholdSlider->setValue(value);
  ShowThresholdValue(m_thresholdSlider->value());
  m_imageView->setFocus();  // the keys go back to the picture
}

void CMainFrame::ShowStatusText(const QString& text) { m_statusBar->showMessage(text); }

void CMainFrame::ShowIdleText() { ShowStatusText(tr("Preparado")); }

QString CMainFrame::StatusText() const { return m_statusBar->currentMessage(); }

void CMainFrame::SetButtonInfo(int slot, int command) {
  const auto index = static_cast<std::size_t>(slot);
  m_slotCommands[index] = command;
  const bool offered = command == kSlotOwnCommands[index];
  m_slotActions[index]->setEnabled(offered);
  emit SlotBound(slot, offered);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  OnSize(width());
  OnSizing();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  OnSizing();  // the window manager's borders are often known only once placed
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  OnSizing();
}

void CMainFrame::OnSize(int cx) {
  if (!m_thresholdSlider) return;
  // The toolbar's band begins below the menu bar, which Qt puts inside the window.
  const QWidget* menu = menuWidget();
  const int bandTop = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
  // The slider grows left into the room the toolbar's buttons leave, so a
  // wide window picks single values with the mouse.
  const QWidget* lastButton = m_toolBar ? m_toolBar->widgetForAction(m_slotActions.back()) : nullptr;
  const bool toolbarInBand = lastButton && m_toolBar->isVisibleTo(this) && !m_toolBar->isFloating();
  const int toolbarEnd = toolbarInBand ? lastButton->mapTo(this, QPoint(0, 0)).x() + lastButton->width() : 0;
  const int growth = std::clamp(cx - kAutoThresholdPlace.fromRight - toolbarEnd - 8, 0, kMostSliderGrowth);
  Place(m_thresholdSlider, kThresholdSliderPlace, cx, bandTop, growth);
  Place(m_valueBox, kValueBoxPlace, cx, bandTop, growth);
  Place(m_thresholdLabel, kThresholdLabelPlace, cx, bandTop, growth);
  Place(m_autoThresholdButton, kAutoThresholdPlace, cx, bandTop, growth);
  // A narrow window leaves the button no room beside the toolbar's buttons;
  // it steps aside rather than cover them, and the menu item still works.
  // The toolbar itself stretches under the threshold controls; its last
  // button is where its buttons end.
  const bool crowded = toolbarInBand &&
                       QRect(lastButton->mapTo(this, QPoint(0, 0)), lastButton->size())
                           .intersects(m_autoThresholdButton->geometry());
  m_autoThresholdButton->setVisible(!crowded);
}

void CMainFrame::OnHScroll(bool thumbTracking) {
  const int position = m_thresholdSlider->value();
  m_document.SetThreshold(static_cast<float>(position));
  ShowThresholdValue(position);
  if (thumbTracking) return;
  ThresholdInBackground();
}

// A large picture takes a third of a second to threshold: the view shows the
// last thresholding until the new one is installed. Moves made meanwhile
// wait for it, and only the newest of them is done next.
void CMainFrame::ThresholdInBackground() {
  if (m_thresholding->Busy()) return;  // its end looks at the threshold again
  const std::shared_ptr<const ImageStore> picture = m_document.Picture();
  const float threshold = m_document.Threshold();
  auto thresholded = std::make_shared<std::optional<std::vector<std::uint8_t>>>();
  auto work = [picture, threshold, thresholded] {
    std::optional<Palette> palette;
    Binarize(*picture, threshold, *thresholded, palette);
  };
  auto done = [this, picture, threshold, thresholded] {
    if (m_document.Threshold() != threshold) {
      ThresholdInBackground();
      return;
    }
    // Without memory for it, the document says so as it always has.
    if (!*thresholded || !m_document.InstallThresholded(picture, std::move(**thresholded), threshold)) {
      m_imageView->Binarize();
    }
    m_imageView->InvalidateImage();
  };
  if (!picture->HasImage() || !m_thresholding->Start(std::move(work), done)) done();
}

void CMainFrame::SettleThreshold() {
  while (m_thresholding->Busy()) m_thresholding->Finish();
}

void CMainFrame::OnSizing() {
  // Qt bounds the client size; the minimum is for the outer size.
  const QSize borders = frameGeometry().size() - geometry().size();
  setMinimumSize(kMinimumFrameWidth - borders.width(), kMinimumFrameHeight - borders.height());
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
  QMainWindow::focusInEvent(event);
  OnSetFocus();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Activation would otherwise give the focus back to the last control that had it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) OnSetFocus();
}

void CMainFrame::OnSetFocus() { m_imageView->setFocus(); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  emit Closing();
  // The worker may be waiting for the window: free it and join it while every
  // window it could reach still exists.
  m_runControl->Shutdown();
  m_thresholding->Abandon();
  m_progressDialog->hide();
  QMainWindow::closeEvent(event);
}

QString CMainFrame::DroppedFile(const QDropEvent& event) const {
  const QMimeData* data = event.mimeData();
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl& url = data->urls().constFirst();
  if (!url.isLocalFile() || !m_runControl->OpenAllowed()) return {};
  return url.toLocalFile();
}

void CMainFrame::AnswerDrag(QDropEvent& event) const {
  if (DroppedFile(event).isEmpty()) {
    event.ignore();
  } else {
    event.acceptProposedAction();
  }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(*event); }

// A run may start while the file is dragged over the window.
void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(*event); }

void CMainFrame::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(*event);
  if (file.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit FileDropped(file);
}

// A menu clears its highlighted item's prompt as it hides, after it has
// announced the close that shows "Preparado"; an empty prompt with no menu
// open is that clearing, and must not blank the pane.
bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty() &&
      QApplication::activePopupWidget() == nullptr) {
    return true;
  }
  return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_toolBar && event->type() == QEvent::Leave) ShowIdleText();
  if (watched == menuWidget() || watched == m_toolBar) {
    switch (event->type()) {
      case QEvent::Move:  // the toolbar, docked elsewhere or floating
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        OnSize(width());
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace ostrelo
