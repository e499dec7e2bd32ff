/*
 * Rebuilds a shape from a skeleton on a worker thread and shows it with the share of the object
 * recovered. ShowRun and ShowRebuild both end in Show, which either explains why there is nothing
 * to rebuild or starts the worker; the worker posts its result back and Finish puts it in the
 * widgets, which are touched on the GUI thread only. m_serial ties a result to its request, so a
 * late one is dropped. m_rebuild and m_picture are filled together in Finish and emptied together
 * in ShowNothing, and saving is possible only while m_rebuild is set.
 */
#include "shell/shape_rebuild_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "algorithms/method_table.h"
#include "core/thread_start.h"
#include "core/threshold.h"
#include "imageio/picture_writer.h"
#include "run/run_history.h"

namespace ostrelo {
namespace {

QString MethodName(const MethodInfo& method) { return QCoreApplication::translate("Methods", method.fullName); }

QString FileName(const std::filesystem::path& file) { return QFile::decodeName(file.filename().c_str()); }

// The picture as the writer gets it: row after row, and the palette the
// view uses for a black-and-white image.
std::vector<std::uint8_t> PixelsOf(const PixelGrid& grid) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols));
  if (!pixels.empty()) GridToBuffer(&grid, pixels.data());
  return pixels;
}

QImage ImageOf(const PixelGrid& grid) {
  Palette palette{};
  SetBinaryPalette(&palette);
  // A null image comes back when Qt cannot allocate it or a side is zero; Finish takes it as a
  // failed rebuild.
  QImage image(grid.cols, grid.rows, QImage::Format_Indexed8);
  if (image.isNull()) return image;
  QList<QRgb> colours(static_cast<qsizetype>(kPaletteEntries));
  for (std::size_t entry = 0; entry < kPaletteEntries; ++entry) {
    // Each palette entry is four bytes with blue first, while qRgb wants red first: entry 2 starts
    // at byte 8 and its red is byte 10.
    const std::uint8_t* bgr = &palette[4 * entry];
    colours[static_cast<qsizetype>(entry)] = qRgb(bgr[2], bgr[1], bgr[0]);
  }
  image.setColorTable(colours);
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    // Qt pads each line to a multiple of four bytes, so a 5-pixel row takes 8; the rows are
    // therefore written one by one through scanLine.
    std::uint8_t* line = image.scanLine(r);
    for (std::int32_t c = 0; c < grid.cols; ++c) line[c] = grid[r][c];
  }
  return image;
}

}  // namespace

CShapeRebuildDialog::CShapeRebuildDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("shapeRebuildDialog"));
  setWindowTitle(tr("Reconstruir la forma"));
  auto* layout = new QVBoxLayout(this);
  m_explanation = new QLabel(this);
  m_explanation->setObjectName(QStringLiteral("rebuildExplanation"));
  m_explanation->setWordWrap(true);
  layout->addWidget(m_explanation);

  // Made without a parent because the scroll area takes ownership in setWidget.
  m_pictureLabel = new QLabel;
  m_pictureLabel->setAlignment(Qt::AlignCenter);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidget(m_pictureLabel);
  m_scroll->setWidgetResizable(true);
  m_scroll->setMinimumSize(360, 280);
  m_scroll->viewport()->installEventFilter(this);
  layout->addWidget(m_scroll, 1);

  m_legend = new QLabel(this);
  m_legend->setObjectName(QStringLiteral("rebuildLegend"));
  m_legend->setWordWrap(true);
  m_legend->setTextFormat(Qt::RichText);
  layout->addWidget(m_legend);

  auto* buttons = new QDialogButtonBox(this);
  m_save = buttons->addButton(tr("&Guardar..."), QDialogButtonBox::ActionRole);
  m_save->setToolTip(tr("Guarda la forma reconstruida como BMP o PNG"));
  buttons->addButton(QDialogButtonBox::Close)->setText(tr("&Cerrar"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_save, &QPushButton::clicked, this, &CShapeRebuildDialog::OnSave);
  layout->addWidget(buttons);

  m_status = new QStatusBar(this);
  m_status->setSizeGripEnabled(false);
  m_share = new QLabel(m_status);
  m_share->setObjectName(QStringLiteral("rebuildShare"));
  m_status->addWidget(m_share, 1);
  layout->addWidget(m_status);
  // Must stay after the widgets are built: ShowNothing writes to the labels, the save button and
  // the status bar.
  ShowNothing(tr("Ejecute un método hasta el final para reconstruir la forma a partir de su esqueleto."));
  resize(640, 560);
}

// The worker's code holds `this`, and destroying a joinable std::thread ends the program, so the
// dialog waits for a rebuild under way. A result already queued is dropped by Qt along with its
// receiver.
CShapeRebuildDialog::~CShapeRebuildDialog() { WaitForWorker(); }

void CShapeRebuildDialog::WaitForWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void CShapeRebuildDialog::ShowRun(const RunHistory& history) {
  GridPtr input = GridFromBytes(history.Input(), history.Height(), history.Width());
  FrameImage last;
  const std::size_t frames = history.FrameCount();
  // Stays null when there is no frame or the last one cannot be rendered; Show then starts no
  // rebuild.
  GridPtr skeleton;
  if (frames > 0 && history.RenderFrame(frames - 1, last)) skeleton = GridFromBytes(last.pixels, last.height, last.width);
  Show(history.Method(), std::move(input), std::move(skeleton), history.StoppedAt().has_value());
}

// The grids are copied because the worker goes on reading them after this call returns, when the
// caller may already have changed or freed its own. A copy that could not be allocated is passed
// on as null for Show to report.
void CShapeRebuildDialog::ShowRebuild(int method, const PixelGrid& input, const PixelGrid& skeleton, bool stopped) {
  GridPtr inputCopy = CreateGrid(input.rows, input.cols);
  GridPtr skeletonCopy = CreateGrid(skeleton.rows, skeleton.cols);
  if (inputCopy) CopyGrid(&input, inputCopy.get());
  if (skeletonCopy) CopyGrid(&skeleton, skeletonCopy.get());
  Show(method, std::move(inputCopy), std::move(skeletonCopy), stopped);
}

// The order of the tests decides which reason the user reads: a stopped run of a method without a
// rebuild is told about the method, not about the stop.
void CShapeRebuildDialog::Show(int method, GridPtr input, GridPtr skeleton, bool stopped) {
  ++m_serial;  // a rebuild still under way is no longer shown
  m_busy = false;
  const MethodInfo* info = FindMethod(method);
  if (info == nullptr) {
    ShowNothing(tr("Ejecute un método hasta el final para reconstruir la forma a partir de su esqueleto."));
    return;
  }
  if (info->rebuild == nullptr) {
    ShowNothing(tr("%1 adelgaza el objeto quitando píxeles del borde y no guarda a qué distancia del borde "
                   "queda cada píxel del esqueleto, así que su esqueleto no basta para reconstruir la forma. "
                   "El esqueleto morfológico y el eje central sí la reconstruyen.")
                    .arg(MethodName(*info)));
    return;
  }
  if (stopped) {
    ShowNothing(tr("La ejecución de %1 se detuvo antes de terminar: no dejó un esqueleto completo del que "
                   "reconstruir la forma.")
                    .arg(MethodName(*info)));
    return;
  }
  if (!input || !skeleton) {
    ShowNothing(tr("No hay memoria suficiente para reconstruir la forma."));
    return;
  }
  // Shown before the start, since StartRebuild may replace it with its own failure message.
  ShowNothing(tr("Reconstruyendo la forma..."));
  StartRebuild(*info, std::move(input), std::move(skeleton));
}

// A large picture takes a second or more to rebuild: on a thread of its own,
// so the window stays alive meanwhile.
void CShapeRebuildDialog::StartRebuild(const MethodInfo& info, GridPtr input, GridPtr skeleton) {
  // Assigning to a std::thread that is still joinable ends the program, so the previous worker is
  // joined first. The GUI thread waits here until that rebuild is done, though its result will no
  // longer be shown.
  WaitForWorker();
  // Copied here because m_serial belongs to the GUI thread; the comparison is made there too, in
  // the queued call. If request 3 is still working when Show moves on to 4, the result of 3
  // arrives, differs and is ignored.
  const int serial = m_serial;
  // Shared ownership keeps the lambda copyable and the grids alive for as long as the worker needs
  // them.
  std::shared_ptr<const PixelGrid> in(std::move(input));
  std::shared_ptr<const PixelGrid> sk(std::move(skeleton));
  const MethodInfo* method = &info;
  std::optional<std::thread> worker = StartThread([this, serial, method, in, sk] {
    auto made = std::make_shared<std::optional<ShapeRebuild>>(method->rebuild(*method, *in, *sk));
    // A QImage may be made off the GUI thread, a QPixmap may not, so the conversion to a pixmap is
    // left to ShowPicture.
    auto picture = std::make_shared<QImage>(*made ? ImageOf(*(*made)->picture) : QImage());
    QMetaObject::invokeMethod(
        this, [this, serial, method, made, picture] {
          if (serial == m_serial) Finish(*method, std::move(*made), std::move(*picture));
        },
        Qt::QueuedConnection);
  });
  if (!worker) {
    ShowNothing(tr("No hay memoria suficiente para reconstruir la forma."));
    return;
  }
  m_worker = std::move(*worker);
  // Finish cannot have run before this line, however fast the worker is: its call waits in the
  // queue of the thread now executing here.
  m_busy = true;
}

// RebuildShown is emitted on failure as well as on success, so a listener waiting for the end of a
// rebuild hears of both. It is not emitted for a result dropped as out of date.
void CShapeRebuildDialog::Finish(const MethodInfo& method, std::optional<ShapeRebuild> rebuild, QImage picture) {
  m_busy = false;
  if (!rebuild || picture.isNull()) {
    ShowNothing(tr("No hay memoria suficiente para reconstruir la forma."));
    emit RebuildShown();
    return;
  }
  const MethodInfo* info = &method;
  m_rebuild = std::move(rebuild);
  m_picture = std::move(picture);
  ShowPicture();
  m_save->setEnabled(true);
  const double percent = 100.0 * m_rebuild->Share();
  // Any kind other than Morphological gets the text about discs, so a further method with a
  // rebuild of another sort needs a branch of its own.
  if (info->kind == MethodKind::Morphological) {
    m_explanation->setText(
        tr("Cada píxel del esqueleto morfológico, dilatado tantas veces como erosiones lo dejaron, "
           "devuelve exactamente el objeto."));
    m_legend->setText(tr("<b>Negro</b>: forma reconstruida. <b>Blanco</b>: fondo."));
  } else {
    m_explanation->setText(
        tr("Cada píxel del eje central (%1) es el centro de un disco cuyo radio es su distancia al borde; "
           "la forma reconstruida es la unión de los discos.")
            .arg(MethodName(*info)));
    m_legend->setText(tr("<b>Negro</b>: forma reconstruida. <span style=\"color:#ff0000\"><b>Rojo</b></span>: "
                         "píxeles del objeto que ningún disco cubre. <b>Blanco</b>: fondo."));
  }
  SetShare(tr("Recuperado: %1 de %2 píxeles del objeto (%3 %)")
                .arg(m_rebuild->recovered)
                .arg(m_rebuild->objectPixels)
                .arg(QLocale().toString(percent, 'f', 1)));
  emit RebuildShown();
}

// Enlarged by the largest whole factor that fits, so each pixel stays a
// sharp square, as in the main view.
void CShapeRebuildDialog::ShowPicture() {
  if (m_picture.isNull()) {
    m_pictureLabel->setPixmap(QPixmap());
    return;
  }
  const QSize room = m_scroll->viewport()->size();
  // Whole-number division: a 128 x 100 picture in a 600 x 400 viewport gives 4 and 4, so factor 4.
  // A picture larger than the viewport gives 0, raised to 1 and scrolled; a 16 x 16 one gives 25,
  // held to 8.
  const int fits = std::min(room.width() / std::max(1, m_picture.width()), room.height() / std::max(1, m_picture.height()));
  const int factor = std::clamp(fits, 1, 8);
  // Scaled from the stored picture at each resize, never from the pixmap shown, so repeated
  // resizing loses nothing.
  m_pictureLabel->setPixmap(QPixmap::fromImage(
      m_picture.scaled(m_picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// The viewport is laid out after the dialog itself is resized.
bool CShapeRebuildDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) ShowPicture();
  return QDialog::eventFilter(watched, event);
}

QString CShapeRebuildDialog::Explanation() const { return m_explanation->text(); }

QString CShapeRebuildDialog::ShareText() const { return m_share->text(); }

QString CShapeRebuildDialog::SaveMessage() const { return m_status->currentMessage(); }

// Brings the dialog back to its empty state with `why` as the only text. Listeners of
// StatusChanged get an empty string through SetShare.
void CShapeRebuildDialog::ShowNothing(const QString& why) {
  m_rebuild.reset();
  m_picture = QImage();
  m_pictureLabel->setPixmap(QPixmap());
  m_explanation->setText(why);
  m_legend->clear();
  m_save->setEnabled(false);
  m_status->clearMessage();
  SetShare(QString());
}

void CShapeRebuildDialog::SetShare(const QString& text) {
  m_share->setText(text);
  emit StatusChanged(text);
}

// A save's outcome shows over the share for a while; the share stays.
void CShapeRebuildDialog::SetStatus(const QString& text) {
  m_status->showMessage(text, 8000);
  emit StatusChanged(text);
}

// Writes the rebuilt grid at its own size, not the enlarged view, with the same palette, so pixels
// shown red are saved red. False means no rebuild, an ending that names no format, or a failed
// write.
bool CShapeRebuildDialog::SavePicture(const std::filesystem::path& file) const {
  if (!m_rebuild) return false;
  const std::optional<PictureFormat> format = PictureFormatOf(file);
  Palette palette{};
  if (!format || !SetBinaryPalette(&palette)) return false;
  const PixelGrid& grid = *m_rebuild->picture;
  const std::vector<std::uint8_t> pixels = PixelsOf(grid);
  return WritePictureFile(pixels.data(), palette, grid.cols, grid.rows, *format, file);
}

void CShapeRebuildDialog::OnSave() {
  if (!m_rebuild) return;
  std::optional<std::filesystem::path> chosen;
  // A chooser set from outside takes the place of the file dialog; either way no file chosen means
  // the user cancelled, and nothing is said.
  if (m_chooseFile) {
    chosen = m_chooseFile(this, m_preset);
  } else {
    const QString name = QFileDialog::getSaveFileName(this, tr("Guardar la forma reconstruida"),
                                                      QFile::decodeName(m_preset.c_str()),
                                                      tr("Imágenes (*.bmp *.png)"));
    if (!name.isEmpty()) chosen = std::filesystem::path(QFile::encodeName(name).toStdString());
  }
  if (!chosen) return;
  const QString name = FileName(*chosen);
  // Tested ahead of SavePicture, which would only return false, so that a wrong ending gets its
  // own message.
  if (!PictureFormatOf(*chosen)) {
    SetStatus(tr("No se ha guardado %1: el nombre debe acabar en .bmp o en .png.").arg(name));
    return;
  }
  // The file dialog lets events through, so a new run may have emptied m_rebuild meanwhile;
  // SavePicture looks again and the failure message follows.
  SetStatus(SavePicture(*chosen) ? tr("Forma reconstruida guardada en %1.").arg(name)
                                 : tr("No se ha podido guardar la forma reconstruida en %1.").arg(name));
}

}  // namespace ostrelo
