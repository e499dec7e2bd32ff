// One piece of work at a time on a thread of its own, whose end is handed
// back to the window's thread: the window keeps painting and answering while
// the work runs, and the work's result is taken where the widgets live.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace ostrelo {

class CBackgroundJob : public QObject {
  Q_OBJECT

 public:
  explicit CBackgroundJob(QObject* parent = nullptr) : QObject(parent) {}
  // Cancels the work under way and waits for it.
  ~CBackgroundJob() override;

  // Runs `work` on a new thread; once it has returned and its thread is
  // joined, `done` runs on the thread this object lives in. False while
  // other work is under way, or when no thread can be had.
  bool Start(std::function<void()> work, std::function<void()> done);
  bool Busy() const { return m_thread.joinable(); }
  // Waits for the work under way and runs its `done` now.
  void Finish();
  // Waits for the work under way; its `done` never runs. The work should
  // watch a flag of its own to end early.
  void Abandon();

 private:
  void OnThreadEnded(std::uint64_t job);

  std::thread m_thread;
  std::function<void()> m_done;
  // Counts jobs, so that the end an abandoned job posted is told from the next one's.
  std::uint64_t m_job = 0;
};

}  // namespace ostrelo
