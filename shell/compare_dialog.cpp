/*
 * Runs the thinning and skeleton methods on one image in a worker thread and shows them as a
 * sheet, with a coloured difference of two chosen ones below. Compare stops any earlier worker,
 * clears what is shown and starts a new one; its results return as a queued call to ShowResults,
 * which draws the sheet and then the difference. Widgets and results are touched on the dialog's
 * thread alone, and the worker shares just the cancel flag with it. A serial number keeps a
 * stopped comparison's late results from replacing newer ones.
 */
#include "shell/compare_dialog.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/atomic_file.h"
#include "core/image_document.h"
#include "core/thread_start.h"
#include "core/threshold.h"
#include "export/method_difference.h"
#include "imageio/compare_sheet.h"
#include "imageio/picture_bytes.h"
#include "run/run_control.h"
#include "shell/window_placement.h"

namespace ostrelo {
namespace {

// The id must be one FindMethod knows: its answer is used without a check.
QString MethodName(int method) {
  return QCoreApplication::translate("Methods", FindMethod(method)->fullName);
}

// The coloured block is a run of non-breaking spaces with a background, since ordinary spaces
// would collapse in rich text. The caption is escaped so that it is not read as markup.
QLabel* Swatch(const RgbColour& colour, const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setText(QStringLiteral("<span style=\"background:rgb(%1,%2,%3)\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %4")
                     .arg(colour.red)
                     .arg(colour.green)
                     .arg(colour.blue)
                     .arg(text.toHtmlEscaped()));
  return label;
}

}  // namespace

// The sheet at its own size at least, larger as the window grows: whole
// times larger where that fits, so its pixels stay square and sharp.
class CSheetView : public QWidget {
 public:
  using QWidget::QWidget;
  void SetSheet(const QImage& sheet) {
    m_sheet = sheet;
    // The minimum size makes the scroll area show scroll bars instead of squeezing the sheet. A
    // null image has size 0 x 0, which lifts the limit.
    setMinimumSize(sheet.size());
    updateGeometry();
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    if (m_sheet.isNull()) return;
    QPainter painter(this);
    const double fit = std::min(static_cast<double>(width()) / m_sheet.width(),
                                static_cast<double>(height()) / m_sheet.height());
    // In a 1000 x 700 view a 400 x 300 sheet fits 2.33 times and is drawn twice as large, 800 x
    // 600. A 600 x 500 one fits 1.4 times and is drawn at 1.4, as no whole factor above 1 fits. A
    // sheet larger than the view stays at 1.
    const double scale = fit >= 2 ? std::floor(fit) : std::max(fit, 1.0);
    const QSize shown = (QSizeF(m_sheet.size()) * scale).toSize();
    painter.drawImage(QRect(QPoint(0, 0), shown), m_sheet);
  }

 private:
  QImage m_sheet;
};

std::optional<std::vector<std::uint8_t>> ThresholdedImage(const ImageDocument& document) {
  const float threshold = document.Threshold();
  std::optional<std::vector<std::uint8_t>> thresholded;
  document.ReadWithSource([&](const ImageStore& source, const std::vector<std::uint8_t>&) {
    std::optional<Palette> palette;
    // The palette is required by the call but not used here. A failed binarization drops whatever
    // it had filled in, so the caller sees either a complete image or nothing.
    if (!Binarize(source, threshold, thresholded, palette)) thresholded.reset();
  });
  return thresholded;
}

CCompareDialog::CCompareDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(tr("Comparar métodos"));
  auto* layout = new QVBoxLayout(this);
  m_status = new QLabel(this);
  m_busy = new QProgressBar(this);
  m_busy->setRange(0, 0);  // no measure of how far: the runs report no progress
  layout->addWidget(m_status);
  layout->addWidget(m_busy);

  auto* sheetArea = new QScrollArea(this);
  m_sheetView = new CSheetView(sheetArea);
  sheetArea->setWidget(m_sheetView);
  // Lets the view grow with the window beyond its minimum size, which is what gives paintEvent
  // room to enlarge the sheet.
  sheetArea->setWidgetResizable(true);
  layout->addWidget(sheetArea, 1);

  auto* choice = new QHBoxLayout;
  m_first = new QComboBox(this);
  m_second = new QComboBox(this);
  for (const MethodInfo& method : Methods()) {
    // The id travels as the item's data, and ShowDifference reads it back from there rather than
    // from the translated name.
    m_first->addItem(MethodName(method.id), method.id);
    m_second->addItem(MethodName(method.id), method.id);
  }
  // Method ids serve as list positions here and in ChooseDifference, so Methods() must list the
  // methods in the order of their ids, starting at 0.
  m_first->setCurrentIndex(METHOD_STENTIFORD);
  m_second->setCurrentIndex(METHOD_ZHANG_SUEN);
  choice->addWidget(new QLabel(tr("Diferencia entre"), this));
  choice->addWidget(m_first);
  choice->addWidget(new QLabel(tr("y"), this));
  choice->addWidget(m_second);
  choice->addStretch(1);
  layout->addLayout(choice);
  auto* legend = new QHBoxLayout;
  legend->addWidget(Swatch(kInBothColour, tr("en los dos"), this));
  legend->addWidget(Swatch(kOnlyFirstColour, tr("solo en el primero"), this));
  legend->addWidget(Swatch(kOnlySecondColour, tr("solo en el segundo"), this));
  legend->addStretch(1);
  layout->addLayout(legend);
  m_differenceLabel = new QLabel(this);
  layout->addWidget(m_differenceLabel);
  auto* buttons = new QDialogButtonBox(this);
  m_save = buttons->addButton(tr("&Guardar..."), QDialogButtonBox::ActionRole);
  m_save->setEnabled(false);
  buttons->addButton(tr("&Cerrar"), QDialogButtonBox::RejectRole);
  connect(m_save, &QPushButton::clicked, this, &CCompareDialog::OnSave);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  const auto choose = [this] { ShowDifference(); };
  connect(m_first, &QComboBox::currentIndexChanged, this, choose);
  connect(m_second, &QComboBox::currentIndexChanged, this, choose);
  ResizeWithinScreen(*this, QSize(880, 760));
}

CCompareDialog::~CCompareDialog() { StopComparison(); }

// The flag is lowered only after the join: lowered sooner, the worker could miss it and run to its
// end, and left raised it would cancel the next comparison at once. A result the worker has
// already posted stays in the queue.
void CCompareDialog::StopComparison() {
  m_cancel.store(true);
  if (m_worker.joinable()) m_worker.join();
  m_cancel.store(false);
}

void CCompareDialog::Compare(std::vector<std::uint8_t> image, std::int32_t width, std::int32_t height) {
  StopComparison();
  m_results.reset();
  m_sheet = QImage();
  m_difference = QImage();
  m_sheetView->SetSheet(QImage());
  m_save->setEnabled(false);
  m_differenceLabel->clear();
  m_width = width;
  m_height = height;
  m_status->setText(tr("Calculando todos los métodos..."));
  m_busy->show();
  // Raised for each comparison, so a result queued by worker 1 still carries serial 1 when
  // m_serial is 2 and is dropped.
  const int serial = ++m_serial;
  // The worker hands its results back through the event loop; a dialog
  // gone by then drops them, and its destructor has already joined it.
  const auto hand = [this, serial](std::optional<std::vector<MethodResult>> results) {
    QMetaObject::invokeMethod(
        this,
        [this, serial, results = std::move(results)]() mutable {
          if (serial == m_serial) ShowResults(std::move(results));
        },
        Qt::QueuedConnection);
  };
  // Out of memory on the worker, the comparison ends as one that could not
  // get its memory.
  std::optional<std::thread> worker = StartThread(
      [this, hand, image = std::move(image), width, height] { hand(CompareMethods(image, width, height, &m_cancel)); },
      [hand](ThreadFailure) { hand(std::nullopt); });
  if (worker) {
    // Assigning to a std::thread still joinable would terminate the program; StopComparison above
    // has joined the previous one.
    m_worker = std::move(*worker);
  } else {
    // Without a thread the failure is shown at once, so ComparisonFinished is emitted before
    // Compare returns.
    ShowResults(std::nullopt);
  }
}

void CCompareDialog::ShowResults(std::optional<std::vector<MethodResult>> results) {
  // The worker posts its result as its last act, so this wait is short. There is nothing to join
  // when no thread could be started.
  if (m_worker.joinable()) m_worker.join();
  m_busy->hide();
  m_results = std::move(results);
  if (!m_results) {
    m_status->setText(tr("No se han podido comparar los métodos: falta memoria."));
    emit ComparisonFinished();
    return;
  }
  std::vector<SheetTile> tiles;
  for (const MethodResult& result : *m_results) {
    // Each tile points at the pixels inside m_results instead of copying them, so m_results must
    // not change until the sheet is drawn.
    tiles.push_back({MethodName(result.method), result.seconds, result.steps, result.objectLeft, &result.pixels});
  }
  m_sheet = DrawCompareSheet(tiles, m_width, m_height);
  m_sheetView->SetSheet(m_sheet);
  m_save->setEnabled(!m_sheet.isNull());
  m_status->setText(tr("Todos los métodos sobre la imagen umbralizada, %1 x %2 píxeles.").arg(m_width).arg(m_height));
  // Drawn before the signal, so a listener to ComparisonFinished finds both the sheet and the
  // difference ready.
  ShowDifference();
  emit ComparisonFinished();
}

bool CCompareDialog::SaveSheet(const std::filesystem::path& file) const {
  const std::optional<std::vector<std::uint8_t>> png = PictureFileBytes(m_sheet, "PNG");
  // The PNG is encoded in memory first, so a failed encoding returns false without touching the
  // file.
  return png && ReplaceFile(file, [&png](int descriptor) { return WriteAllBytes(descriptor, png->data(), png->size()); });
}

void CCompareDialog::OnSave() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Guardar la comparación"), tr("comparacion.png"),
                                                    tr("Imagen PNG (*.png)"));
  if (path.isEmpty()) return;
  m_status->setText(SaveSheet(path.toStdString())
                        ? tr("Comparación guardada en %1.").arg(path)
                        : tr("No se ha podido guardar la comparación en %1.").arg(path));
}

void CCompareDialog::ChooseDifference(int first, int second) {
  m_first->setCurrentIndex(first);
  m_second->setCurrentIndex(second);
  // Needed because a combo box signals only a change of index: choosing the pair already selected
  // would otherwise draw nothing.
  ShowDifference();
}

void CCompareDialog::ShowDifference() {
  if (!m_results) return;
  // The id indexes the results directly, so result k must belong to method k.
  const auto& first = (*m_results)[static_cast<std::size_t>(m_first->currentData().toInt())];
  const auto& second = (*m_results)[static_cast<std::size_t>(m_second->currentData().toInt())];
  // The order of the two matters: it decides which pixels take the colour of the first method and
  // which that of the second. Without a difference the picture is null and the label is left
  // empty.
  const auto rgb = MethodDifference(first.pixels, second.pixels);
  m_difference = rgb ? RgbImage(*rgb, m_width, m_height) : QImage();
  const SheetLayout layout = LayOutSheet(m_width, m_height, 1);
  // Fast scaling copies the nearest pixel, which keeps to the legend's colours; smooth scaling
  // would blend them into others.
  m_differenceLabel->setPixmap(QPixmap::fromImage(
      m_difference.scaled(layout.imageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

}  // namespace ostrelo
