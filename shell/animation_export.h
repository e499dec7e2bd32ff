// Archivo > "Exportar animación...": the frames kept of the run encoded as a
// GIF on a thread of its own, with a progress window that can cancel it. The
// file is written only once the whole animation is made, through a new file
// renamed over the chosen name, so a cancelled or failed export leaves none.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <thread>

#include "export/animation_export.h"
#include "shell/window_placement.h"

class QProgressDialog;
class QWidget;

namespace ostrelo {

class CAnimationExport : public QObject {
  Q_OBJECT

 public:
  // Starts at once; `owner` parents the progress window, which stands clear
  // of the picture in `area`.
  CAnimationExport(QWidget* owner, AnimationSource source, std::filesystem::path target, int fps,
                   std::int64_t maxFrames, const PictureArea& area = {});
  // Cancels an export under way and waits for its thread.
  ~CAnimationExport() override;

  void Cancel() { m_cancel.store(true); }
  QProgressDialog* Progress() const { return m_progress; }

 signals:
  // The outcome for the status line, once the export has ended.
  void Finished(const QString& statusText);

 private:
  void ShowProgress(std::int64_t done, std::int64_t total);
  void Conclude(AnimationEncoding encoding);

  QProgressDialog* m_progress = nullptr;
  std::filesystem::path m_target;
  std::atomic<bool> m_cancel{false};
  std::thread m_worker;
};

}  // namespace ostrelo
