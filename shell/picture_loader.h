// Opening a picture without stopping the window: the file is read, turned
// into grey levels where it is no 8-bit BMP, and thresholded on a thread of
// its own, while the window paints, answers and shows how far it has come.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/image_store.h"
#include "imageio/picture_reader.h"
#include "shell/background_job.h"

namespace ostrelo {

// A picture read and thresholded, ready to be handed to the document.
struct LoadedPicture {
  PictureLoad outcome;
  ImageStore store;
  // The store thresholded at `threshold`; empty when that ran out of memory
  // (the document then thresholds it again itself).
  std::vector<std::uint8_t> thresholded;
  float threshold = 0.0f;
};

class CPictureLoader : public QObject {
  Q_OBJECT

 public:
  explicit CPictureLoader(QObject* parent = nullptr);
  ~CPictureLoader() override { Cancel(); }

  // Starts reading `path` and thresholding it at `threshold`; false while a
  // load is under way or when no thread can be had.
  bool Start(const std::filesystem::path& path, float threshold);
  bool Busy() const { return m_job.Busy(); }
  // Asks the load under way to stop and waits for its thread; no Finished follows.
  void Cancel();
  // Percent done, -1 while the reader cannot tell.
  int Percent() const { return m_progress ? m_progress->Percent() : -1; }
  // How often Progress is emitted while a load is under way.
  static constexpr int kProgressIntervalMs = 100;

 signals:
  void Progress(int percent);
  // On the window's thread, once the load's thread has ended; the picture is
  // the receiver's to take.
  void Finished(std::shared_ptr<LoadedPicture> picture);

 private:
  std::shared_ptr<LoadProgress> m_progress;
  QTimer m_progressTimer;
  CBackgroundJob m_job;  // last: its thread is joined before the rest goes
};

}  // namespace ostrelo
