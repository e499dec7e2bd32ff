// CPictureLoader: the thread owns nothing of the window; it fills a picture
// of its own, which the window takes once the thread has ended.
#include "shell/picture_loader.h"

#include <new>
#include <optional>

#include "core/threshold.h"

namespace ostrelo {
namespace {

void ReadAndThreshold(const std::filesystem::path& path, LoadedPicture& picture, LoadProgress& progress) {
  try {
    picture.outcome = LoadPictureFile(path, picture.store, &progress);
    if (!picture.outcome.loaded || progress.Cancelled()) return;
    std::optional<std::vector<std::uint8_t>> working;
    std::optional<Palette> palette;
    if (Binarize(picture.store, picture.threshold, working, palette)) picture.thresholded = std::move(*working);
  } catch (const std::bad_alloc&) {
    // The picture was read: the document thresholds it itself, or says it cannot.
    if (!picture.outcome.loaded) picture.store = {};
  }
}

}  // namespace

CPictureLoader::CPictureLoader(QObject* parent) : QObject(parent) {
  m_progressTimer.setInterval(kProgressIntervalMs);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { emit Progress(Percent()); });
}

bool CPictureLoader::Start(const std::filesystem::path& path, float threshold) {
  auto progress = std::make_shared<LoadProgress>();
  auto picture = std::make_shared<LoadedPicture>();
  picture->threshold = threshold;
  const bool started = m_job.Start([path, picture, progress] { ReadAndThreshold(path, *picture, *progress); },
                                   [this, picture] {
                                     m_progressTimer.stop();
                                     emit Finished(picture);
                                   });
  if (!started) return false;
  m_progress = std::move(progress);
  m_progressTimer.start();
  return true;
}

void CPictureLoader::Cancel() {
  if (!Busy()) return;
  m_progress->Cancel();
  m_job.Abandon();
  m_progressTimer.stop();
}

}  // namespace ostrelo
