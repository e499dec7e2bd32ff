/*
 * Encodes an animation on a worker thread and writes the resulting bytes to the target file on the
 * thread this object lives in. The constructor opens the progress window and starts the worker,
 * which touches no widget: progress and result travel back as queued calls to ShowProgress and
 * Conclude. The atomic m_cancel goes the other way, set by the window's button or the destructor
 * and read at every progress report. Conclude joins the worker, writes the file unless the export
 * was cancelled or failed, and emits Finished.
 */
#include "shell/animation_export.h"

#include <QFile>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>

#include "core/thread_start.h"
#include "imageio/picture_writer.h"
#include "shell/window_placement.h"

namespace ostrelo {

CAnimationExport::CAnimationExport(QWidget* owner, AnimationSource source, std::filesystem::path target, int fps,
                                   std::int64_t maxFrames, const PictureArea& area)
    : QObject(owner), m_target(std::move(target)) {
  m_progress = new QProgressDialog(tr("Exportando la animación..."), tr("Cancelar"), 0, 1, owner);
  m_progress->setWindowTitle(tr("Exportar animación"));
  m_progress->setWindowModality(Qt::NonModal);  // the run and the window go on meanwhile
  m_progress->setMinimumDuration(0);
  m_progress->setAutoClose(false);
  m_progress->setAutoReset(false);
  connect(m_progress, &QProgressDialog::canceled, this, &CAnimationExport::Cancel);
  m_progress->adjustSize();
  m_progress->resize(std::max(m_progress->width(), WidthForWholeTitle(m_progress->windowTitle())), m_progress->height());
  if (owner) MoveClearOfPicture(*m_progress, *owner, area);
  m_progress->show();
  // Results come back through the event loop; the destructor joins the
  // thread before this object goes, and Qt drops calls queued to it after.
  const auto conclude = [this](AnimationEncoding encoding) {
    QMetaObject::invokeMethod(
        this, [this, encoding = std::move(encoding)]() mutable { Conclude(std::move(encoding)); },
        Qt::QueuedConnection);
  };
  std::optional<std::thread> worker = StartThread(
      [this, conclude, source = std::move(source), fps, maxFrames] {
        // The callback runs on the worker. Its return value is false once m_cancel is set, which
        // is how the encoder hears of a cancel.
        conclude(EncodeAnimation(source, fps, maxFrames, [this](std::int64_t done, std::int64_t total) {
          QMetaObject::invokeMethod(this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
          return !m_cancel.load();
        }));
      },
      // An encoding without an animation is told as one that failed.
      [conclude](ThreadFailure) { conclude(AnimationEncoding{}); });
  if (worker) {
    m_worker = std::move(*worker);
  } else {
    // Queued rather than called here, so Finished comes after the constructor has returned and the
    // creator has had the chance to connect to it.
    QMetaObject::invokeMethod(this, [this] { Conclude(AnimationEncoding{}); }, Qt::QueuedConnection);
  }
}

CAnimationExport::~CAnimationExport() {
  Cancel();
  // The worker uses m_cancel and posts to this object, so it must end first; destroying a
  // std::thread still joinable would also terminate the program.
  if (m_worker.joinable()) m_worker.join();
  delete m_progress;
}

void CAnimationExport::ShowProgress(std::int64_t done, std::int64_t total) {
  // The maximum goes first: the bar starts with the range 0 to 1 and ignores values outside its
  // range, so a first report of 5 of 40 would be lost the other way round.
  m_progress->setMaximum(static_cast<int>(total));
  m_progress->setValue(static_cast<int>(done));
}

void CAnimationExport::Conclude(AnimationEncoding encoding) {
  if (m_worker.joinable()) m_worker.join();
  m_progress->hide();
  const QString name = QFile::decodeName(m_target.filename().c_str());
  QString text;
  // The flag is read again because the user may cancel after the encoding has ended but before
  // this queued call runs; nothing is written then either.
  if (encoding.cancelled || m_cancel.load()) {
    text = tr("Exportación cancelada: no se ha escrito ningún fichero.");
  } else if (!encoding.animation) {
    text = tr("No se ha podido exportar la animación.");
  } else if (!WriteFileBytes(encoding.animation->bytes, m_target)) {
    text = tr("No se ha podido guardar la animación en %1.").arg(name);
  } else {
    const std::size_t frames = encoding.animation->frames.size();
    text = frames == 1 ? tr("Animación guardada en %1 (1 fotograma).").arg(name)
                       : tr("Animación guardada en %1 (%2 fotogramas).").arg(name).arg(frames);
  }
  emit Finished(text);
}

}  // namespace ostrelo
