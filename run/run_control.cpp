// The run control: the events of each interface state, the start of
// a worker, the worker's side of the run protocol, and the run commands.
//
// A state is applied in a fixed order: the controls' look first, then the
// event changes, then its follow-up, so a worker that wakes on an event change
// already finds the controls of the new state.
//
// The run commands only test events, never wait. A run counts as in progress
// from STATE_START until its WorkerEnd has put the controls into
// STATE_FINISHED: a Step given while the worker is still starting, or while it
// is ending but has not yet applied STATE_FINISHED, must not start a second
// worker whose events the first one would then overwrite.
#include "run/run_control.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "algorithms/medial_axis.h"
#include "algorithms/spur_pruning.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/thread_start.h"
#include "core/translatable.h"

namespace ostrelo {

namespace {

const char kEndMessage[] = OSTRELO_TRANSLATABLE("RunControl", "Fin del algoritmo");
const char kStoppedMessage[] = OSTRELO_TRANSLATABLE("RunControl", "Algoritmo detenido");
// About one display frame: a fast-forwarding worker copies no grid sooner
// after the last one, and the window repaints no more often than this anyway.
constexpr std::chrono::milliseconds kFrameInterval{16};
// Under fast forward a publish reads the clock only every so many publishes,
// about this far apart: a medial-axis step costs less than the read itself
// here, and a frame shown this much late is never seen.
constexpr std::chrono::microseconds kClockReadSpacing{100};
constexpr std::int64_t kMostPublishesPerClockRead = std::int64_t{1} << 16;
// How much of the working image a run's start copies per hold of the
// document's lock: a few milliseconds, even with fresh pages to fault in.
constexpr std::int32_t kRowBytesAtATime = 1 << 20;

// The progress window is for methods that show each pass's template.
bool ShowsTemplates(int method) {
  const MethodInfo* info = FindMethod(method);
  return info && info->showsTemplates;
}

}  // namespace

RunControl::RunControl(ImageDocument& document, UiPort& port) : document_(document), port_(port) {}

RunControl::~RunControl() { Shutdown(); }

void RunControl::SetUiState(int state) {
  if (!IsUiState(state)) return;
  port_.ShowState(static_cast<UiState>(state), document_.Source());
  state_.store(state);

  switch (state) {
    case STATE_IDLE:
    case STATE_LOADED:
    case STATE_LOAD_FAILED:
      detener_.Reset();
      iniciado_.Reset();
      avanzarFinal_.Reset();
      avanzar_.Reset();
      break;
    case STATE_START:
      detener_.Reset();
      avanzarFinal_.Reset();
      avanzar_.Reset();
      break;
    case STATE_RUNNING:
      avanzarFinal_.Reset();
      break;
    case STATE_FINISHED:
    case STATE_STOPPED:
    case STATE_OUT_OF_MEMORY:
      avanzarFinal_.Set();
      avanzar_.Set();
      break;
  }
  NotifyPauseWatchers();

  switch (state) {
    case STATE_IDLE:
      ForgetHistory();
      // The conversion truncates toward zero, as the value box must.
      port_.ShowThresholdValue(static_cast<int>(document_.Threshold()));
      break;
    case STATE_LOADED:
    case STATE_LOAD_FAILED:
      ForgetHistory();
      document_.Binarize();
      port_.RedrawView();
      break;
    case STATE_START:
      StartWorker();
      break;
  }
}

bool RunControl::CopyWorkingImage(PixelGrid& grid) const {
  const auto cols = static_cast<std::size_t>(grid.cols);
  // A few rows at a time: the window's paint waits for the document's lock,
  // and a copy of a whole large picture (a page fault per fresh 4 KiB)
  // would hold it for hundreds of milliseconds.
  const std::int32_t rowsAtATime = std::max<std::int32_t>(1, kRowBytesAtATime / std::max<std::int32_t>(grid.cols, 1));
  bool sameImage = true;
  for (std::int32_t first = 0; first < grid.rows && sameImage; first += rowsAtATime) {
    if (closing_.load()) return false;  // the window is closing: no run to start
    const std::int32_t end = std::min(first + rowsAtATime, grid.rows);
    const bool copied = document_.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette&) {
      // Nothing may change the image while a run starts; a picture that
      // did anyway is refused rather than copied half old, half new.
      sameImage = header.biWidth == grid.cols && header.biHeight == grid.rows;
      if (!sameImage) return;
      for (std::int32_t r = first; r < end; ++r) std::copy_n(pixels + static_cast<std::size_t>(r) * cols, cols, grid[r]);
    });
    if (!copied) return false;
  }
  return sameImage;
}

std::optional<std::pair<std::int32_t, std::int32_t>> RunControl::WorkingImageSize() const {
  std::optional<std::pair<std::int32_t, std::int32_t>> size;
  document_.ReadImage([&size](const BmpInfoHeader& header, const std::uint8_t*, const Palette&) {
    if (header.biHeight >= 0 && header.biWidth >= 0) size.emplace(header.biHeight, header.biWidth);
  });
  return size;
}

void RunControl::StartWorker() {
  if (closing_.load()) return;
  const int method = selectedMethod_.load();
  std::shared_ptr<RunSession> session;
  try {
    session = std::make_shared<RunSession>(*this, method);
  } catch (const std::bad_alloc&) {
    SetUiState(STATE_OUT_OF_MEMORY);
    return;
  }
  {
    std::lock_guard lock(pauseMutex_);
    if (runActive_) return;  // never a second worker
    runActive_ = true;
    workerPaused_ = false;
    session_ = session;
  }
  ReapFinishedWorkers();
  // The new run's history comes from its worker; until then there is none,
  // rather than the last run's.
  ForgetHistory();

  const std::optional<std::pair<std::int32_t, std::int32_t>> size = WorkingImageSize();
  if (!size) return EndSession(*session);  // no dialog was shown
  if (ShowsTemplates(method)) port_.ShowProgressDialog(true);
  // The copy of the image and the start of the history take seconds on a
  // large picture: the worker does them, so the window goes on answering.
  if (!LaunchWorker(session, size->first, size->second)) {
    if (ShowsTemplates(method)) port_.ShowProgressDialog(false);
    EndSession(*session);
  }
}

// The controls stay as they are with "Iniciado" clear, so the next Step
// tries anew.
void RunControl::EndSession(RunSession& session) {
  {
    std::lock_guard lock(pauseMutex_);
    if (session_.get() != &session || !runActive_) return;
    runActive_ = false;
    workerPaused_ = false;
  }
  pauseChanged_.notify_all();
}

bool RunControl::IsCurrent(const RunSession& session) const {
  std::lock_guard lock(pauseMutex_);
  return session_.get() == &session && runActive_;
}

std::shared_ptr<RunSession> RunControl::CurrentSession() const {
  std::lock_guard lock(pauseMutex_);
  return session_;
}

void RunControl::RunMethod(RunSession& session, std::int32_t rows, std::int32_t cols) {
  const int method = session.Method();
  GridPtr grid = CreateGrid(rows, cols);  // null without memory: the run cannot begin, said below
  if (grid && !CopyWorkingImage(*grid)) {
    if (ShowsTemplates(method)) port_.ShowProgressDialog(false);
    return EndSession(session);
  }
  std::shared_ptr<RunHistory> history;
  if (grid) history = StartHistory(method, *grid);
  // Out of memory before the run began: a batch run must not take the
  // unchanged picture for its result.
  if (!grid || (keepEveryFrame_.load() && !history)) return EndStartOutOfMemory(session);
  {
    std::lock_guard lock(historyMutex_);
    history_ = history;
    earlierFrameShown_.reset();
  }
  session.history_ = std::move(history);
  RunBody(session, std::move(grid));
}

void RunControl::EndStartOutOfMemory(RunSession& session) {
  session.ranOutOfMemory_.store(true);
  if (ShowsTemplates(session.Method())) port_.ShowProgressDialog(false);
  // Said in the window only while no later run holds it.
  if (IsCurrent(session)) SetUiState(STATE_OUT_OF_MEMORY);
  EndSession(session);
}

std::shared_ptr<RunHistory> RunControl::StartHistory(int method, const PixelGrid& grid) const {
  if (!keepEveryFrame_.load()) return nullptr;
  return RunHistory::Start(method, grid);
}

void RunControl::ForgetHistory() {
  std::lock_guard lock(historyMutex_);
  history_.reset();
  earlierFrameShown_.reset();
}

void RunControl::RunBody(RunSession& session, GridPtr grid) {
  const MethodInfo* info = FindMethod(session.Method());
  if (!info) return EndSession(session);
  prunedBranches_.store(0);
  const double pruneLimit = pruneLimit_.load();
  if (pruneLimit <= 0) {
    info->run(*info, std::move(grid), session);
    return;
  }
  PruningContext pruning(session, pruneLimit, &prunedBranches_);
  info->run(*info, std::move(grid), pruning);
}

bool RunControl::LaunchWorker(const std::shared_ptr<RunSession>& session, std::int32_t rows, std::int32_t cols) {
  return LaunchBody(session, [this, session = session.get(), rows, cols] { RunMethod(*session, rows, cols); });
}

bool RunControl::LaunchBody(const std::shared_ptr<RunSession>& session, std::function<void()> body) {
  std::lock_guard lock(workersMutex_);
  Worker& worker = workers_.emplace_back();
  // The worker owns its session: the run's state lives as long as its thread
  // needs it, whatever run the control has gone on to.
  std::optional<std::thread> thread = StartThread(
      [session, body = std::move(body), &worker] {
        body();
        worker.finished.store(true);
      },
      // Every buffer that grows with the image may fail, down to a list of marks.
      [this, session, &worker](ThreadFailure) {
        EndRunOutOfMemory(*session);
        worker.finished.store(true);
      });
  if (!thread) {
    workers_.pop_back();
    return false;
  }
  worker.thread = std::move(*thread);
  return true;
}

bool RunControl::ContinueWithPruning(double limit) {
  if (closing_.load() || !(limit > 0) || state_.load() != STATE_FINISHED || RunInProgress()) return false;
  const std::shared_ptr<RunSession> session = CurrentSession();
  const std::shared_ptr<const RunHistory> history = History();
  if (!session || !history || session->history_ != history || session->RanOutOfMemory()) return false;
  const std::size_t frames = history->FrameCount();
  FrameImage last;
  if (frames == 0 || !history->RenderFrame(frames - 1, last) || last.grey) return false;
  // The steps go on from the newest frame; a frame shown is changed only while no worker runs.
  ShowNewestFrame();
  {
    std::lock_guard lock(pauseMutex_);
    if (runActive_ || session_ != session) return false;
    runActive_ = true;
    workerPaused_ = false;
  }
  // The worker of the run's first part has left its body: the session is
  // the window thread's until the new worker starts.
  session->ending_ = false;
  session->stopNoticed_ = false;
  session->endedByStop_.store(false);
  prunedBranches_.store(0);
  detener_.Reset();
  avanzar_.Reset();
  SetUiState(STATE_RUNNING);
  ReapFinishedWorkers();
  if (!LaunchBody(session, [this, session = session.get(), last = std::move(last), limit] {
        PruneBody(*session, last, limit);
      })) {
    SetUiState(STATE_FINISHED);
    EndSession(*session);
    return false;
  }
  return true;
}

void RunControl::PruneBody(RunSession& session, const FrameImage& last, double limit) {
  GridPtr grid = GridFromBytes(last.pixels, last.height, last.width);
  if (!grid) throw std::bad_alloc();  // ends as a run out of memory
  session.WorkerBegin();
  prunedBranches_.store(PublishPruning(*grid, limit, session));
  session.WorkerEnd(std::move(grid));
}

// Joining a finished worker cannot block: it has left its body and only
// returns from the thread function.
void RunControl::ReapFinishedWorkers() {
  std::lock_guard lock(workersMutex_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished.load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void RunControl::SetWorkerPaused(bool paused) {
  {
    std::lock_guard lock(pauseMutex_);
    workerPaused_ = paused;
  }
  pauseChanged_.notify_all();
}

// Whether the worker counts as paused also depends on "Avanzar", which has
// its own lock; every event change therefore wakes the watchers to look again.
void RunControl::NotifyPauseWatchers() {
  { std::lock_guard lock(pauseMutex_); }
  pauseChanged_.notify_all();
}

bool RunControl::StepInProgress() const {
  std::lock_guard lock(pauseMutex_);
  return runActive_ && !(workerPaused_ && !avanzar_.IsSet());
}

bool RunControl::WaitUntilPausedOrEnded() {
  std::unique_lock lock(pauseMutex_);
  pauseChanged_.wait(lock, [this] { return !runActive_ || (workerPaused_ && !avanzar_.IsSet()); });
  return runActive_;
}

void RunControl::WorkerBegin(RunSession& session) {
  session.backlog_.Reset(static_cast<std::size_t>(document_.Width()) * static_cast<std::size_t>(document_.Height()));
  session.showEveryPublish_ = port_.NeedsEveryPublish();
  session.lastShown_ = std::chrono::steady_clock::now();
  session.lastTemplateShown_ = session.lastShown_;
  session.lastClockRead_ = session.lastShown_;
  port_.ShowTemplate(std::nullopt);
  iniciado_.Set();
}

void RunControl::WaitForStep(RunSession& session) {
  // After a Stop the worker only runs on to its end: another pause would
  // wait for a command that the finished look no longer offers.
  if (closing_.load() || detener_.IsSet()) return;
  // Once set during a run, only the worker clears it again (at a stage end);
  // a clear one is asked again under the lock, since Fast forward clears it
  // for a moment before it sets it.
  if (avanzarFinal_.IsSet()) return;
  {
    std::lock_guard lock(fastForwardMutex_);
    if (avanzarFinal_.IsSet()) return;
  }
  // A paused run shows exactly its last publish and its pass's template.
  ShowOwedGrid(session);
  ShowOwedTemplate(session);
  SetWorkerPaused(true);
  // Shutdown sets "Avanzar" after raising closing_, so this wait always ends.
  avanzar_.Wait();
  SetWorkerPaused(false);
}

bool RunControl::MayLeaveUnshown(const RunSession& session, std::chrono::steady_clock::time_point lastShown) const {
  return !session.showEveryPublish_ && avanzarFinal_.IsSet() &&
         std::chrono::steady_clock::now() - lastShown < kFrameInterval;
}

bool RunControl::PublishMayStayUnshown(RunSession& session) const {
  if (session.showEveryPublish_ || !avanzarFinal_.IsSet()) return false;
  if (--session.publishesBeforeClock_ > 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const auto sinceLastRead = now - session.lastClockRead_;
  if (sinceLastRead < kClockReadSpacing / 2 && session.publishesPerClockRead_ < kMostPublishesPerClockRead) {
    session.publishesPerClockRead_ *= 2;
  } else if (sinceLastRead > 2 * kClockReadSpacing && session.publishesPerClockRead_ > 1) {
    session.publishesPerClockRead_ /= 2;
  }
  session.publishesBeforeClock_ = session.publishesPerClockRead_;
  session.lastClockRead_ = now;
  return now - session.lastShown_ < kFrameInterval;
}

void RunControl::CopyIntoWorkingImage(RunSession& session, const PixelGrid& grid) {
  session.lastShown_ = std::chrono::steady_clock::now();
  if (grid.rows == document_.Height() && grid.cols == document_.Width()) {
    document_.WriteWorkingImage([&grid](std::uint8_t* pixels) { GridToBuffer(&grid, pixels); });
  }
  port_.InvalidateView();
}

void RunControl::ShowGrid(RunSession& session, const PixelGrid& grid) {
  CopyIntoWorkingImage(session, grid);
  session.backlog_.WholeGridShown();
}

void RunControl::CatchUpAtPublish(RunSession& session, const PixelGrid& grid) {
  // The image shows an earlier frame the newest could not replace: only the
  // whole grid brings it back.
  if (session.wholeCatchUpOwed_.exchange(false) || session.backlog_.CheaperToCopyWhole()) {
    CopyIntoWorkingImage(session, grid);
    session.backlog_.CaughtUpByCopy();
    return;
  }
  ShowOwedGrid(session);
}

// The palette is left as it is: every switch shows the owed frame first, so
// the one installed is the newest frame's.
void RunControl::ShowOwedGrid(RunSession& session) {
  if (session.wholeCatchUpOwed_.load()) return CatchUpFromHistory(session);
  if (!session.backlog_.Owed()) return;
  session.lastShown_ = std::chrono::steady_clock::now();
  document_.WriteWorkingImage([&session](std::uint8_t* pixels) { session.backlog_.ApplyTo(pixels); });
  port_.InvalidateView();
}

// Between publishes the grid in hand may be ahead of the newest frame, so a
// whole catch-up owed at a pause or at the end comes from the history.
void RunControl::CatchUpFromHistory(RunSession& session) {
  if (!session.history_) return;
  const std::size_t frames = session.history_->FrameCount();
  FrameImage newest;
  if (frames == 0 || !session.history_->RenderFrame(frames - 1, newest)) return;
  if (!document_.WriteFrame(newest.pixels, newest.grey)) return;
  session.wholeCatchUpOwed_.store(false);
  session.backlog_.CaughtUpByCopy();
  session.lastShown_ = std::chrono::steady_clock::now();
  port_.InvalidateView();
}

void RunControl::PublishGrid(RunSession& session, const PixelGrid& grid, const FrameChange& change) {
  // Only this thread writes the count: no read-modify-write needed.
  session.publishes_.store(session.publishes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (session.history_) session.history_->Append(grid, change, document_.UsesGreyPalette());
  if (change.kind == FrameChange::Kind::Marks) {
    std::lock_guard lock(session.markedMutex_);
    session.markedPerPublish_.push_back(static_cast<std::int64_t>(change.cells.size()));
  }
  if (change.kind == FrameChange::Kind::Whole) {
    session.wholeCatchUpOwed_.store(false);
    ShowGrid(session, grid);
  } else {
    session.backlog_.Add(change, grid.cols);
    // Marks by the hundred thousand (a texture's first passes) are cheaper
    // copied with the grid now than kept and written one by one later.
    const bool manyMarks = change.kind == FrameChange::Kind::Marks && session.backlog_.CheaperToCopyWhole();
    if (session.wholeCatchUpOwed_.load() || !PublishMayStayUnshown(session) || manyMarks) {
      CatchUpAtPublish(session, grid);
    }
  }
  // No pause watcher to wake: the worker is running, so "paused" stays false
  // whatever "Avanzar" holds, and waking the watcher for nothing at every
  // publish cost more than the medial axis's own step. A clear event is left
  // alone: the store costs more than the test, at every publish.
  if (avanzar_.IsSet()) avanzar_.Reset();
}

std::int64_t RunControl::PublishCount() const {
  const std::shared_ptr<RunSession> session = CurrentSession();
  return session ? session->publishes_.load() : 0;
}

std::vector<std::int64_t> RunControl::MarkedPerPublish() const {
  const std::shared_ptr<RunSession> session = CurrentSession();
  return session ? session->MarkedPerPublish() : std::vector<std::int64_t>{};
}

bool RunControl::RanOutOfMemory() const {
  const std::shared_ptr<RunSession> session = CurrentSession();
  return session && session->RanOutOfMemory();
}

bool RunControl::EndedByStop() const {
  const std::shared_ptr<RunSession> session = CurrentSession();
  return session && session->EndedByStop();
}

int RunControl::WorkerEnd(RunSession& session, GridPtr grid) {
  session.ending_ = true;
  // A run ends on its last publish, whatever its grid became after it.
  ShowOwedGrid(session);
  session.owedTemplate_.reset();  // the progress window goes away with the run
  port_.ShowProgressDialog(false);
  grid.reset();
  const bool stopped = session.stopNoticed_ && !closing_.load();
  session.endedByStop_.store(stopped);
  iniciado_.Reset();
  SetUiState(stopped ? STATE_STOPPED : STATE_FINISHED);
  EndSession(session);
  return port_.ShowEndMessage(stopped ? kStoppedMessage : kEndMessage);
}

void RunControl::EndRunOutOfMemory(RunSession& session) {
  session.ranOutOfMemory_.store(true);
  // The image stays as last shown: an owed frame may be what could not be
  // had. A worker already in its end has put the controls into their end
  // state, and a later run may hold them by now.
  if (!session.ending_ && IsCurrent(session)) {
    try {
      port_.ShowProgressDialog(false);
      iniciado_.Reset();
      SetUiState(STATE_OUT_OF_MEMORY);
    } catch (const std::bad_alloc&) {
      // The controls may keep the running look; the run still ends below.
    }
  }
  EndSession(session);
}

bool RunControl::StopRequested(RunSession& session) {
  if (closing_.load()) return true;
  if (!detener_.IsSet()) return false;
  if (!session.stopNoticed_) {
    session.stopNoticed_ = true;
    // What the method publishes from here on belongs to no stage of its own.
    if (session.history_) session.history_->MarkStopped();
  }
  return true;
}

void RunControl::ShowTemplate(RunSession& session, const Template& cells) {
  if (MayLeaveUnshown(session, session.lastTemplateShown_)) {
    session.owedTemplate_ = cells;
  } else {
    ShowTemplateNow(session, cells);
  }
}

void RunControl::ShowTemplateNow(RunSession& session, const Template& cells) {
  session.owedTemplate_.reset();
  session.lastTemplateShown_ = std::chrono::steady_clock::now();
  port_.ShowTemplate(cells);
}

void RunControl::ShowOwedTemplate(RunSession& session) {
  if (session.owedTemplate_) ShowTemplateNow(session, *session.owedTemplate_);
}

void RunControl::EnterRunningState(RunSession& session) {
  ShowOwedGrid(session);  // the stage under way ends here
  ShowOwedTemplate(session);
  // A stopped run keeps the finished look and its fast forward: putting the
  // running look back would offer Step, Fast forward and Stop to a worker
  // that is on its way out, while Open and Restart stay refused.
  if (detener_.IsSet()) return;
  SetUiState(STATE_RUNNING);
}

// Only a real switch shows the owed grid first: the medial axis asks for the
// grey ramp before every one of its distance steps.
void RunControl::UseGreyPalette(RunSession& session) {
  if (document_.UsesGreyPalette()) return;
  ShowOwedGrid(session);
  document_.UseGreyPalette();
}

void RunControl::UseBinaryPalette(RunSession& session) {
  if (!document_.UsesGreyPalette()) return;
  ShowOwedGrid(session);
  document_.UseBinaryPalette();
}

bool RunControl::RunInProgress() const {
  if (iniciado_.IsSet()) return true;
  std::lock_guard lock(pauseMutex_);
  return runActive_;
}

void RunControl::OnStep() {
  if (!document_.HasImage()) return;
  if (const std::optional<std::size_t> shown = EarlierFrameShown()) {
    ShowFrame(*shown + 1);  // the worker stays where it is
    return;
  }
  if (!RunInProgress()) {
    SetUiState(STATE_START);
  } else {
    avanzar_.Set();
  }
}

// Taken from the moment the run is active, while its worker still copies
// the image and starts the history; on a freshly loaded picture it starts
// the run, which then goes on without pausing.
// While "Iniciado" is set, and before it from the run's start; not once the
// worker has cleared it in its end, where a Stop would relabel a finished run.
bool RunControl::RunTakesCommands() const {
  if (iniciado_.IsSet()) return true;
  if (!RunInProgress()) return false;
  const std::shared_ptr<RunSession> session = CurrentSession();
  return !session || !session->ending_.load();
}

void RunControl::OnFastForward() {
  if (!RunTakesCommands()) return;
  ShowNewestFrame();
  std::lock_guard lock(fastForwardMutex_);
  SetUiState(STATE_RUNNING);
  avanzarFinal_.Set();
  avanzar_.Set();
}

void RunControl::OnStop() {
  if (!RunTakesCommands() || !document_.HasImage()) return;
  ShowNewestFrame();  // the worker goes on from there
  detener_.Set();
  SetUiState(STATE_STOPPED);
}

void RunControl::OnRestart() {
  if (RunInProgress() || !document_.HasImage()) return;
  SetUiState(STATE_LOADED);
}

void RunControl::OnStepBack() {
  const std::shared_ptr<const RunHistory> history = History();
  if (!history) return;
  const std::size_t frames = history->FrameCount();
  const std::size_t shown = EarlierFrameShown().value_or(frames == 0 ? 0 : frames - 1);
  if (shown > 0) ShowFrame(shown - 1);
}

std::shared_ptr<const RunHistory> RunControl::History() const {
  std::lock_guard lock(historyMutex_);
  return history_;
}

std::optional<std::size_t> RunControl::EarlierFrameShown() const {
  std::lock_guard lock(historyMutex_);
  return earlierFrameShown_;
}

bool RunControl::ShowFrame(std::size_t index) {
  const std::shared_ptr<const RunHistory> history = History();
  if (!history || StepInProgress()) return false;
  const std::size_t frames = history->FrameCount();
  FrameImage frame;
  if (index >= frames || !history->RenderFrame(index, frame)) return false;
  if (!document_.WriteFrame(frame.pixels, frame.grey)) return false;
  {
    std::lock_guard lock(historyMutex_);
    if (history_ != history) return false;  // a new run began meanwhile
    if (index + 1 == frames) {
      earlierFrameShown_.reset();
    } else {
      earlierFrameShown_ = index;
    }
  }
  port_.InvalidateView();
  return true;
}

void RunControl::ShowNewestFrame() {
  const std::shared_ptr<const RunHistory> history = History();
  if (!history || !EarlierFrameShown()) return;
  const std::size_t frames = history->FrameCount();
  if (frames > 0 && ShowFrame(frames - 1)) return;
  // The newest frame could not be rendered (memory): the image keeps the
  // earlier one, which the worker's owed cells do not fit. Its next publish
  // copies the whole grid instead, and the window stops naming an earlier frame.
  if (const std::shared_ptr<RunSession> session = CurrentSession()) session->wholeCatchUpOwed_.store(true);
  std::lock_guard lock(historyMutex_);
  if (history_ == history) earlierFrameShown_.reset();
}

bool RunControl::OpenAllowed() const { return !RunInProgress(); }

void RunControl::SelectMethod(int method) {
  if (FindMethod(method)) selectedMethod_.store(method);
}

int RunControl::SelectedMethod() const { return selectedMethod_.load(); }

void RunControl::Shutdown() {
  closing_.store(true);
  detener_.Set();
  avanzarFinal_.Set();
  avanzar_.Set();
  port_.ReleaseWaiters();

  std::list<Worker> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers.splice(workers.end(), workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

// The session only names itself to the control.
void RunSession::WorkerBegin() { control_.WorkerBegin(*this); }
void RunSession::WaitForStep() { control_.WaitForStep(*this); }
void RunSession::PublishGrid(const PixelGrid& grid, const FrameChange& change) {
  control_.PublishGrid(*this, grid, change);
}
int RunSession::WorkerEnd(GridPtr grid) { return control_.WorkerEnd(*this, std::move(grid)); }
bool RunSession::StopRequested() { return control_.StopRequested(*this); }
void RunSession::ShowTemplate(const Template& cells) { control_.ShowTemplate(*this, cells); }
void RunSession::EnterRunningState() { control_.EnterRunningState(*this); }
void RunSession::UseGreyPalette() { control_.UseGreyPalette(*this); }
void RunSession::UseBinaryPalette() { control_.UseBinaryPalette(*this); }

}  // namespace ostrelo
