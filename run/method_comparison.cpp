// The comparison runs the worker bodies themselves, with a context that
// never pauses and shows nothing: the same bodies a run control drives, so
// each result is the one a run of that method ends with.
#include "run/method_comparison.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "algorithms/method_table.h"
#include "core/pixel_values.h"
#include "core/thread_start.h"

namespace ostrelo {
namespace {

class FreeRunningContext : public WorkerContext {
 public:
  FreeRunningContext(MethodResult& result, const std::atomic<bool>* cancel) : result_(result), cancel_(cancel) {}

  void WorkerBegin() override {}
  void WaitForStep() override {}
  void PublishGrid(const PixelGrid&, const FrameChange&) override { ++result_.steps; }
  int WorkerEnd(GridPtr grid) override {
    if (grid) {
      result_.pixels.resize(static_cast<std::size_t>(grid->rows) * static_cast<std::size_t>(grid->cols));
      if (!result_.pixels.empty()) GridToBuffer(grid.get(), result_.pixels.data());
    }
    return 1;
  }
  bool StopRequested() override { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }
  void ShowTemplate(const Template&) override {}
  void EnterRunningState() override {}
  void UseGreyPalette() override {}
  void UseBinaryPalette() override {}

 private:
  MethodResult& result_;
  const std::atomic<bool>* cancel_;
};

void RunMethod(const MethodInfo& method, GridPtr grid, MethodResult& result, const std::atomic<bool>* cancel) {
  FreeRunningContext context(result, cancel);
  const auto start = std::chrono::steady_clock::now();
  method.run(method, std::move(grid), context);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.objectLeft = std::count(result.pixels.begin(), result.pixels.end(), PIXEL_OBJECT);
}

}  // namespace

std::optional<std::vector<MethodResult>> CompareMethods(const std::vector<std::uint8_t>& image, std::int32_t width,
                                                      std::int32_t height, const std::atomic<bool>* cancel) {
  if (width < 0 || height < 0 ||
      image.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return std::nullopt;
  }
  const std::span<const MethodInfo> methods = Methods();
  std::vector<MethodResult> results(methods.size());
  std::vector<GridPtr> grids(methods.size());
  for (std::size_t at = 0; at < methods.size(); ++at) {
    results[at].method = methods[at].id;
    GridPtr& grid = grids[at];
    grid = CreateGrid(height, width);
    if (!grid || (!image.empty() && !GridFromBuffer(grid.get(), image.data()))) return std::nullopt;
  }
  std::vector<std::thread> threads;
  threads.reserve(methods.size());
  bool started = true;
  for (std::size_t at = 0; at < methods.size() && started; ++at) {
    // A method that runs out of memory leaves its result without pixels,
    // which fails the comparison below. Each thread takes only its own
    // grid; all are joined before `grids` goes.
    std::optional<std::thread> thread = StartThread(
        [&method = methods[at], &grid = grids[at], &result = results[at], cancel] {
          RunMethod(method, std::move(grid), result, cancel);
        },
        [&result = results[at]](ThreadFailure) { result.pixels.clear(); });
    started = thread.has_value();
    if (started) threads.push_back(std::move(*thread));
  }
  for (std::thread& thread : threads) thread.join();
  if (!started || (cancel != nullptr && cancel->load())) return std::nullopt;
  for (const MethodResult& result : results) {
    if (result.pixels.size() != image.size()) return std::nullopt;  // a run that could not get its memory
  }
  return results;
}

}  // namespace ostrelo
