// CBackgroundJob: the thread posts its end to this object, so the end runs
// on the window's thread, and never once this object is gone: Qt drops
// events posted to a deleted receiver, and the destructor joins first.
#include "shell/background_job.h"

#include <utility>

#include "core/thread_start.h"

namespace ostrelo {

CBackgroundJob::~CBackgroundJob() { Abandon(); }

bool CBackgroundJob::Start(std::function<void()> work, std::function<void()> done) {
  if (Busy()) return false;
  const std::uint64_t job = m_job + 1;
  // The work says what it achieved through what it fills; its end comes
  // whether it finished or failed.
  const auto ended = [this, job] {
    QMetaObject::invokeMethod(this, [this, job] { OnThreadEnded(job); }, Qt::QueuedConnection);
  };
  std::optional<std::thread> thread = StartThread(
      [ended, work = std::move(work)] {
        work();
        ended();
      },
      [ended](ThreadFailure) { ended(); });
  if (!thread) return false;
  m_thread = std::move(*thread);
  m_job = job;
  m_done = std::move(done);
  return true;
}

void CBackgroundJob::Finish() {
  if (Busy()) OnThreadEnded(m_job);
}

void CBackgroundJob::Abandon() {
  if (!Busy()) return;
  m_thread.join();
  m_done = nullptr;
}

void CBackgroundJob::OnThreadEnded(std::uint64_t job) {
  if (job != m_job || !Busy()) return;  // abandoned, or already finished
  m_thread.join();
  // Taken first: `done` may start the next job.
  const std::function<void()> done = std::exchange(m_done, nullptr);
  if (done) done();
}

}  // namespace ostrelo
