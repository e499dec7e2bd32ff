// The run control: the look and events of each interface state, the start of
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

#include <array>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "algorithms/medial_axis.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"

namespace ostrelo {

namespace {

const char kEndMessage[] = "Fin del algoritmo";
// About one display frame: a fast-forwarding worker copies no grid sooner
// after the last one, and the window repaints no more often than this anyway.
constexpr std::chrono::milliseconds kFrameInterval{16};

struct StateRow {
  int state;
  StateLook look;
};

const std::array<StateRow, 6>& StateTable() {
  static const std::array<StateRow, 6> table{{
      {STATE_IDLE,
       {false, "Seleccione BMP a cargar.", {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_LOADED,
       {true, "Archivo BMP cargado.", {ID_OPEN_BMP, ID_STEP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_LOAD_FAILED,
       {true,
        "No es un fichero BMP de 8 bpp, o está comprimido.",
        {ID_OPEN_BMP, ID_STEP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_START,
       {false, "<< Algoritmo iniciado. >>", {ID_UNBOUND, ID_STEP, ID_FAST_FORWARD, ID_STOP, ID_UNBOUND}}},
      // Fast forward keeps the status line as the start left it.
      {STATE_RUNNING,
       {false, std::nullopt, {ID_UNBOUND, ID_STEP, ID_FAST_FORWARD, ID_STOP, ID_UNBOUND}}},
      {STATE_FINISHED,
       {false, "Algoritmo finalizado.", {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_RESTART}}},
  }};
  return table;
}

bool IsMethod(int method) { return method >= METHOD_STENTIFORD && method <= METHOD_ZHANG_SUEN; }

}  // namespace

const StateLook* LookOf(int state) {
  for (const StateRow& row : StateTable()) {
    if (row.state == state) return &row.look;
  }
  return nullptr;
}

RunControl::RunControl(ImageDocument& document, UiPort& port) : document_(document), port_(port) {}

RunControl::~RunControl() { Shutdown(); }

void RunControl::SetUiState(int state) {
  const StateLook* look = LookOf(state);
  if (look == nullptr) return;
  port_.ApplyLook(*look);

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
      avanzarFinal_.Set();
      avanzar_.Set();
      break;
  }
  NotifyPauseWatchers();

  switch (state) {
    case STATE_IDLE:
      KeepOrigin(nullptr);
      // The conversion truncates toward zero, as the value box must.
      port_.ShowThresholdValue(static_cast<int>(document_.Threshold()));
      break;
    case STATE_LOADED:
    case STATE_LOAD_FAILED:
      KeepOrigin(nullptr);
      document_.Binarize();
      port_.RedrawView();
      break;
    case STATE_START:
      StartWorker();
      break;
  }
}

GridPtr RunControl::GridFromWorkingImage() const {
  GridPtr grid;
  document_.ReadImage([&grid](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette&) {
    grid = CreateGrid(header.biHeight, header.biWidth);
    // An empty image has no pixel buffer to copy, and its grid needs none.
    const bool empty = header.biHeight == 0 || header.biWidth == 0;
    if (grid && !empty && !GridFromBuffer(grid.get(), pixels)) grid.reset();
  });
  return grid;
}

void RunControl::StartWorker() {
  if (closing_.load()) return;
  {
    std::lock_guard lock(pauseMutex_);
    if (runActive_) return;  // never a second worker
    runActive_ = true;
    workerPaused_ = false;
  }
  ReapFinishedWorkers();

  // Without a grid or a worker the controls stay in STATE_START with
  // "Iniciado" clear, so the next Step tries anew.
  GridPtr grid = GridFromWorkingImage();
  if (grid && keepOrigins_) KeepOrigin(OriginOf(*grid));
  const bool started = grid && LaunchMethod(selectedMethod_.load(), std::move(grid));
  if (!started) {
    std::lock_guard lock(pauseMutex_);
    runActive_ = false;
  }
  pauseChanged_.notify_all();
}

bool RunControl::LaunchMethod(int method, GridPtr grid) {
  switch (method) {
    case METHOD_STENTIFORD: {
      port_.ShowProgressDialog(true);
      const bool started = LaunchWorker([this, grid = std::move(grid)]() mutable {
        StentifordThread(std::move(grid), *this);
      });
      if (!started) port_.ShowProgressDialog(false);
      return started;
    }
    case METHOD_AXIS_CITYBLOCK:
    case METHOD_AXIS_CHESSBOARD:
    case METHOD_AXIS_EUCLIDEAN: {
      std::unique_ptr<MedialAxisJob> job(new (std::nothrow) MedialAxisJob);
      if (!job) return false;
      job->grid = std::move(grid);
      job->metric = static_cast<std::uint8_t>(method - 1);  // methods 1..3 are metrics 0..2
      return LaunchWorker([this, job = std::move(job)]() mutable {
        MedialAxisThread(std::move(job), *this);
      });
    }
    case METHOD_ZHANG_SUEN:
      return LaunchWorker([this, grid = std::move(grid)]() mutable {
        ZhangSuenThread(std::move(grid), *this);
      });
  }
  return false;
}

template <typename Body>
bool RunControl::LaunchWorker(Body body) {
  std::lock_guard lock(workersMutex_);
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread([body = std::move(body), &worker]() mutable {
      body();
      worker.finished.store(true);
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  return true;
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

void RunControl::WorkerBegin() {
  owedGrid_ = nullptr;
  owedTemplate_.reset();
  showEveryPublish_ = port_.NeedsEveryPublish();
  lastShown_ = std::chrono::steady_clock::now();
  lastTemplateShown_ = lastShown_;
  port_.ShowTemplate(std::nullopt);
  iniciado_.Set();
}

void RunControl::WaitForStep() {
  if (closing_.load()) return;
  // Once set during a run, only the worker clears it again (at a stage end);
  // a clear one is asked again under the lock, since Fast forward clears it
  // for a moment before it sets it.
  if (avanzarFinal_.IsSet()) return;
  {
    std::lock_guard lock(fastForwardMutex_);
    if (avanzarFinal_.IsSet()) return;
  }
  // A paused run shows exactly its last publish and its pass's template.
  ShowOwedGrid();
  ShowOwedTemplate();
  SetWorkerPaused(true);
  // Shutdown sets "Avanzar" after raising closing_, so this wait always ends.
  avanzar_.Wait();
  SetWorkerPaused(false);
}

bool RunControl::MayLeaveUnshown(std::chrono::steady_clock::time_point lastShown) const {
  // Once "Detener" is set every publish is shown, so a stopped run ends on
  // exactly the image its last publish showed.
  return !showEveryPublish_ && avanzarFinal_.IsSet() && !detener_.IsSet() &&
         std::chrono::steady_clock::now() - lastShown < kFrameInterval;
}

void RunControl::ShowGrid(const PixelGrid& grid) {
  owedGrid_ = nullptr;
  lastShown_ = std::chrono::steady_clock::now();
  if (grid.rows == document_.Height() && grid.cols == document_.Width()) {
    document_.WriteWorkingImage([&grid](std::uint8_t* pixels) { GridToBuffer(&grid, pixels); });
  }
  port_.InvalidateView();
}

void RunControl::ShowOwedGrid() {
  if (owedGrid_ != nullptr) ShowGrid(*owedGrid_);
}

void RunControl::PublishGrid(const PixelGrid& grid) {
  ++publishCount_;
  if (MayLeaveUnshown(lastShown_)) {
    owedGrid_ = &grid;
  } else {
    ShowGrid(grid);
  }
  // No pause watcher to wake: the worker is running, so "paused" stays false
  // whatever "Avanzar" holds, and waking the watcher for nothing at every
  // publish cost more than the medial axis's own step.
  avanzar_.Reset();
}

int RunControl::WorkerEnd(GridPtr grid) {
  // The bodies end right after publishing their run grid, or owing nothing;
  // any other owed grid may be gone already, and the run grid is the best
  // image left.
  if (owedGrid_ != nullptr) {
    if (grid) ShowGrid(*grid);
    owedGrid_ = nullptr;
  }
  owedTemplate_.reset();  // the progress window goes away with the run
  port_.ShowProgressDialog(false);
  grid.reset();
  iniciado_.Reset();
  SetUiState(STATE_FINISHED);
  {
    std::lock_guard lock(pauseMutex_);
    runActive_ = false;
    workerPaused_ = false;
  }
  pauseChanged_.notify_all();
  return port_.ShowEndMessage(kEndMessage);
}

bool RunControl::StopRequested() {
  if (closing_.load()) return true;
  return detener_.IsSet() && owedGrid_ == nullptr;
}

void RunControl::ShowTemplate(const Template& cells) {
  if (MayLeaveUnshown(lastTemplateShown_)) {
    owedTemplate_ = cells;
  } else {
    ShowTemplateNow(cells);
  }
}

void RunControl::ShowTemplateNow(const Template& cells) {
  owedTemplate_.reset();
  lastTemplateShown_ = std::chrono::steady_clock::now();
  port_.ShowTemplate(cells);
}

void RunControl::ShowOwedTemplate() {
  if (owedTemplate_) ShowTemplateNow(*owedTemplate_);
}

void RunControl::EnterRunningState() {
  ShowOwedGrid();  // the stage under way ends here
  ShowOwedTemplate();
  SetUiState(STATE_RUNNING);
}

// Only a real switch shows the owed grid first: the medial axis asks for the
// grey ramp before every one of its distance steps.
void RunControl::UseGreyPalette() {
  if (document_.UsesGreyPalette()) return;
  ShowOwedGrid();
  document_.UseGreyPalette();
}

void RunControl::UseBinaryPalette() {
  if (!document_.UsesGreyPalette()) return;
  ShowOwedGrid();
  document_.UseBinaryPalette();
}

std::shared_ptr<const RunOrigin> RunControl::OriginOf(const PixelGrid& input) const {
  try {
    auto origin = std::make_shared<RunOrigin>();
    origin->method = selectedMethod_.load();
    origin->publishesBefore = publishCount_.load();
    origin->rows = input.rows;
    origin->cols = input.cols;
    origin->input.resize(static_cast<std::size_t>(input.rows) * static_cast<std::size_t>(input.cols));
    GridToBuffer(&input, origin->input.data());
    return origin;
  } catch (const std::bad_alloc&) {
    return nullptr;  // the run goes ahead; only the inspector goes without
  }
}

void RunControl::KeepOrigin(std::shared_ptr<const RunOrigin> origin) {
  std::lock_guard lock(originMutex_);
  origin_ = std::move(origin);
}

std::shared_ptr<const RunOrigin> RunControl::LastRunOrigin() const {
  std::lock_guard lock(originMutex_);
  return origin_;
}

bool RunControl::RunInProgress() const {
  if (iniciado_.IsSet()) return true;
  std::lock_guard lock(pauseMutex_);
  return runActive_;
}

void RunControl::OnStep() {
  if (!document_.HasImage()) return;
  if (!RunInProgress()) {
    SetUiState(STATE_START);
  } else {
    avanzar_.Set();
  }
}

void RunControl::OnFastForward() {
  if (!iniciado_.IsSet()) return;
  std::lock_guard lock(fastForwardMutex_);
  SetUiState(STATE_RUNNING);
  avanzarFinal_.Set();
  avanzar_.Set();
}

void RunControl::OnStop() {
  if (!iniciado_.IsSet() || !document_.HasImage()) return;
  detener_.Set();
  SetUiState(STATE_FINISHED);
}

void RunControl::OnRestart() {
  if (RunInProgress() || !document_.HasImage()) return;
  SetUiState(STATE_LOADED);
}

bool RunControl::OpenAllowed() const { return !RunInProgress(); }

void RunControl::SelectMethod(int method) {
  if (IsMethod(method)) selectedMethod_.store(method);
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

}  // namespace ostrelo
