// The run control: interface states, the four run events, the worker thread
// and the run commands.
//
// Window thread and worker coordinate through the manual-reset events
// "Iniciado" (a worker runs), "Avanzar" (pass the next pause), "AvanzarFinal"
// (pass every pause) and "Detener" (stop at the next test). The window thread
// only tests them; the worker waits on "Avanzar" in WaitForStep and nowhere
// else. All window changes go through the UiPort.
//
// Every publish goes into the run's history when the run keeps one (the
// window does, so the user can go back; a batch run only when asked). Under
// fast forward most published frames would be overwritten before anyone could
// see them, so the working image is brought up to date at most once per frame
// interval, from the cells changed since (the frame backlog), and the newest
// frame is owed until the worker pauses, ends a stage, switches the palette
// or ends the run. Every publish still counts and still clears "Avanzar".
//
// While the worker waits at a pause, or once the run has ended, the window
// may show any earlier frame of the history in the working image.
//
// Each run's own state lives in its session (run/run_session.h), which its
// worker owns; the control points at the current one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "algorithms/method_table.h"
#include "algorithms/worker_context.h"
#include "core/image_document.h"
#include "run/frame_backlog.h"
#include "run/manual_reset_event.h"
#include "run/run_history.h"
#include "run/run_session.h"
#include "run/ui_port.h"
#include "run/ui_state.h"

namespace ostrelo {

class RunControl {
 public:
  RunControl(ImageDocument& document, UiPort& port);
  // Stops a run in progress and joins every worker thread.
  ~RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Controls' look, then the events, then the follow-up. Any thread; an
  // unknown state changes nothing.
  void SetUiState(int state);

  // The run commands; each does nothing where its guard refuses it.
  void OnStep();
  void OnFastForward();
  void OnStop();
  void OnRestart();
  // Shows the frame before the one shown, while the worker waits at a pause
  // or after the run; does nothing at the first frame.
  void OnStepBack();
  // The guard of the open command: false while a run is in progress or starting.
  bool OpenAllowed() const;

  void SelectMethod(int method);
  int SelectedMethod() const;

  // A run is starting or running: from STATE_START until WorkerEnd.
  bool RunInProgress() const;
  // A run in progress whose worker has not begun its end: Stop and Fast
  // forward are taken.
  bool RunTakesCommands() const;
  // The last run ended early because memory ran out on its worker; its image
  // is the last one shown.
  bool RanOutOfMemory() const;
  // The last run was ended by Stop.
  bool EndedByStop() const;
  // A run is in progress and its worker is not waiting at a pause: the
  // working image may change at any moment.
  bool StepInProgress() const;

  // Whether the next runs keep every frame, so the window can go back; a run
  // without a history costs nothing for it.
  void KeepEveryFrame(bool keep) { keepEveryFrame_.store(keep); }
  // Whether the next runs prune the method's result to `limit` px as steps
  // of their own (0: they do not), and how many spurs the last run pruned.
  void PruneTo(double limit) { pruneLimit_.store(limit); }
  std::int64_t PrunedBranches() const { return prunedBranches_.load(); }
  // Goes on with the run that last finished (not stopped) by pruning its
  // last frame to `limit` px, one spur per step, appended to the same
  // history: Step, Fast forward, Stop and Step back work on those steps as
  // on any stage, and the run ends again as runs do. False where refused: a
  // run in progress, no finished run with a history, a grey last frame.
  bool ContinueWithPruning(double limit);
  // The frames of the current run, from its first Step until Restart, a new
  // load or a new run; null before any, or when runs keep no history.
  std::shared_ptr<const RunHistory> History() const;
  // The frame the working image shows, when it is an earlier one than the
  // newest; nothing while it follows the run.
  std::optional<std::size_t> EarlierFrameShown() const;
  // Shows frame `index` (0-based) of the history in the working image, with
  // its palette. Refused (false) while the worker is not waiting at a pause,
  // or for a frame the history cannot render.
  bool ShowFrame(std::size_t index);

  // For the window's closing: stop the run, stop serving the worker's window
  // requests and join every worker. Idempotent; the destructor calls it.
  void Shutdown();

  // A worker has begun its run ("Iniciado") and not yet cleared it in its end.
  bool WorkerRunning() const { return iniciado_.IsSet(); }
  // The publishes of the current run, or of the last one once it has ended;
  // 0 before the first.
  std::int64_t PublishCount() const;
  // The cells each thinning publish of the last run marked, in order; empty
  // for the medial axis. Read once the run has ended.
  std::vector<std::int64_t> MarkedPerPublish() const;
  // Blocks until the current worker waits at a pause or has ended its run.
  // Returns true when it is paused, false when no run is in progress.
  bool WaitUntilPausedOrEnded();

 private:
  friend class RunSession;
  friend struct RunEvents;  // tests watch and set the four events

  // The worker's side of the run, called by its session on the worker thread.
  void WorkerBegin(RunSession& session);
  void WaitForStep(RunSession& session);
  void PublishGrid(RunSession& session, const PixelGrid& grid, const FrameChange& change);
  int WorkerEnd(RunSession& session, GridPtr grid);
  bool StopRequested(RunSession& session);
  void ShowTemplate(RunSession& session, const Template& cells);
  void EnterRunningState(RunSession& session);
  void UseGreyPalette(RunSession& session);
  void UseBinaryPalette(RunSession& session);
  // Worker thread, once its body has thrown: ends the run as WorkerEnd
  // would, so no command waits for a worker that is gone.
  void EndRunOutOfMemory(RunSession& session);

  // Window thread: starts a worker that builds the run and runs it.
  void StartWorker();
  // Any thread: `session`'s run no longer holds the controls, if it still
  // did; a later run's are left alone.
  void EndSession(RunSession& session);
  bool IsCurrent(const RunSession& session) const;
  std::shared_ptr<RunSession> CurrentSession() const;
  // Worker thread: the run's grid and history from the working image of
  // rows x cols, then the method.
  void RunMethod(RunSession& session, std::int32_t rows, std::int32_t cols);
  void RunBody(RunSession& session, GridPtr grid);
  // Worker thread: a run that could not begin for want of memory.
  void EndStartOutOfMemory(RunSession& session);
  // Rows and columns of the working image; nothing when there is none.
  std::optional<std::pair<std::int32_t, std::int32_t>> WorkingImageSize() const;
  // Worker thread: the working image into `grid`, sized for it, a few rows
  // per hold of the document's lock; false when it cannot be read or has
  // changed its size meanwhile.
  bool CopyWorkingImage(PixelGrid& grid) const;
  // A history for a run of `method` on `grid`; null when runs keep none or
  // memory runs out.
  std::shared_ptr<RunHistory> StartHistory(int method, const PixelGrid& grid) const;
  void ForgetHistory();
  bool LaunchWorker(const std::shared_ptr<RunSession>& session, std::int32_t rows, std::int32_t cols);
  // Starts a worker that owns `session` and runs `body`.
  bool LaunchBody(const std::shared_ptr<RunSession>& session, std::function<void()> body);
  // Worker thread: the pruning steps of a finished run, from its last frame.
  void PruneBody(RunSession& session, const FrameImage& last, double limit);
  void ReapFinishedWorkers();
  void SetWorkerPaused(bool paused);
  void NotifyPauseWatchers();

  // Worker thread: whether a change last shown at `lastShown` may stay out of
  // the window this time.
  bool MayLeaveUnshown(const RunSession& session, std::chrono::steady_clock::time_point lastShown) const;
  // Worker thread: the same question at a publish, asking the clock only
  // every so many publishes in between.
  bool PublishMayStayUnshown(RunSession& session) const;
  // Worker thread: copies `grid` into the working image and asks for a paint.
  void CopyIntoWorkingImage(RunSession& session, const PixelGrid& grid);
  // Worker thread: shows a whole-grid publish.
  void ShowGrid(RunSession& session, const PixelGrid& grid);
  // Worker thread, at a publish of `grid`: brings the working image up to it,
  // copying the grid where that is cheaper than writing the owed cells.
  void CatchUpAtPublish(RunSession& session, const PixelGrid& grid);
  // Worker thread: brings the working image up to the newest publish, when
  // one was left unshown.
  void ShowOwedGrid(RunSession& session);
  // Worker thread: a whole catch-up owed away from a publish, from the
  // history's newest frame, when it renders.
  void CatchUpFromHistory(RunSession& session);
  // The window shows the newest frame again, if it showed an earlier one.
  // When that cannot be rendered, the run's next publish copies its grid.
  void ShowNewestFrame();
  // Worker thread: shows a pass's template and when it did.
  void ShowTemplateNow(RunSession& session, const Template& cells);
  // Worker thread: shows the template whose request was left out, if any.
  void ShowOwedTemplate(RunSession& session);

  ImageDocument& document_;
  UiPort& port_;
  ManualResetEvent iniciado_;
  ManualResetEvent avanzar_;
  ManualResetEvent avanzarFinal_;
  ManualResetEvent detener_;
  std::atomic<int> selectedMethod_{METHOD_STENTIFORD};
  // Set first thing by Shutdown: from then on the worker never pauses, sees
  // a stop at every test, and no new run starts.
  std::atomic<bool> closing_{false};
  // Makes fast forward's clear-then-set of "AvanzarFinal" one step for the
  // worker's pause test: a worker owing the window an image must not take the
  // moment between the two for a pause.
  std::mutex fastForwardMutex_;

  // runActive_ spans a whole run, from StartWorker until WorkerEnd has put the
  // controls into their end state, so the window where "Iniciado" is not (yet
  // or any more) signalled cannot start a second worker. workerPaused_ is true
  // while the worker waits in WaitForStep. session_ is the current run's (or
  // the last one's) session. All three live under pauseMutex_.
  mutable std::mutex pauseMutex_;
  std::condition_variable pauseChanged_;
  bool runActive_ = false;
  bool workerPaused_ = false;
  std::shared_ptr<RunSession> session_;
  // The state last applied: Fast forward starts a run only from a freshly
  // loaded picture.
  std::atomic<int> state_{STATE_IDLE};

  std::atomic<bool> keepEveryFrame_{false};
  std::atomic<double> pruneLimit_{0};
  std::atomic<std::int64_t> prunedBranches_{0};
  // The history readers get, and the earlier frame the window shows.
  mutable std::mutex historyMutex_;
  std::shared_ptr<RunHistory> history_;
  std::optional<std::size_t> earlierFrameShown_;

  // One thread per run; a finished run's thread may still be in its end
  // message box while the next run starts. Nodes never move, so a thread can
  // flag its own node as finished.
  struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  std::mutex workersMutex_;
  std::list<Worker> workers_;
};

}  // namespace ostrelo
