// The page's way into the engine: the same document and run control as the
// desktop, driven through plain C functions the page's script calls. The run
// goes on its own thread; the page polls the state and the image on its frame
// clock, so nothing here waits long on the page's thread.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/method_table.h"
#include "algorithms/pixel_explanation.h"
#include "core/image_document.h"
#include "core/image_store.h"
#include "core/threshold.h"
#include "export/animation_export.h"
#include "export/frame_sampling.h"
#include "export/gif_animation.h"
#include "export/history_animation.h"
#include "run/run_control.h"
#include "web/engine/explanation_json.h"
#include "web/engine/web_ui_port.h"

namespace ostrelo {
namespace {

// What the page shows, in the names its body's data-state carries.
enum PageState : int { PAGE_IDLE = 0, PAGE_LOADED = 1, PAGE_RUNNING = 2, PAGE_PAUSED = 3, PAGE_FINISHED = 4 };

enum LoadResult : int { LOAD_OK = 0, LOAD_TOO_LARGE = 1, LOAD_UNREADABLE = 2 };

// One animation export at a time, encoded on a thread of its own.
struct AnimationJob {
  enum State : int { NONE = 0, WORKING = 1, DONE = 2, FAILED = 3 };
  std::thread thread;
  std::atomic<int> state{NONE};
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
  AnimationEncoding result;  // read once state is DONE or FAILED
};

struct Engine {
  ImageDocument document;
  WebUiPort port;
  RunControl run{document, port};
  bool stopped = false;        // Parar was given during the current run
  std::vector<std::uint8_t> cells;  // the image shown, copied out of the document
  std::vector<std::uint8_t> rgba;  // the last image handed to the page
  std::string text;            // the last string handed to the page
  AnimationJob animation;

  Engine() { run.KeepEveryFrame(true); }
};

Engine& TheEngine() {
  static Engine* engine = new Engine;  // lives as long as the page
  return *engine;
}

void ForgetRun(Engine& engine) {
  engine.stopped = false;
  engine.port.ForgetRunEnd();
}

BmpInfoHeader GreyHeader(std::int32_t width, std::int32_t height) {
  BmpInfoHeader header;
  header.biSize = kInfoHeaderBytes;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  header.biSizeImage = static_cast<std::uint32_t>(BmpRowStride(width, 8) * height);
  header.biXPelsPerMeter = 2835;  // 72 dpi, as a picture without its own resolution reads
  header.biYPelsPerMeter = 2835;
  header.biClrUsed = kPaletteEntries;
  return header;
}

void Loaded(Engine& engine, ImageStore store) {
  ForgetRun(engine);
  engine.document.ReplaceImage(std::move(store));
  engine.run.SetUiState(STATE_LOADED);
}

}  // namespace
}  // namespace ostrelo

using namespace ostrelo;

extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* ostrelo_alloc(std::int32_t bytes) {
  return static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(std::max(bytes, 1))));
}

EMSCRIPTEN_KEEPALIVE void ostrelo_free(std::uint8_t* memory) { std::free(memory); }

EMSCRIPTEN_KEEPALIVE std::int64_t ostrelo_max_pixels() { return kMaxPicturePixels; }

// An 8-bit BMP file's bytes, read by the core's reader with its palette.
EMSCRIPTEN_KEEPALIVE int ostrelo_load_bmp(const std::uint8_t* bytes, std::int32_t length) {
  Engine& engine = TheEngine();
  if (!engine.run.OpenAllowed()) return LOAD_UNREADABLE;
  ImageStore store;
  if (!ParseBmp(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)), store)) return LOAD_UNREADABLE;
  Loaded(engine, std::move(store));
  return LOAD_OK;
}

// Grey levels the page made from a picture the browser decoded, top row first.
EMSCRIPTEN_KEEPALIVE int ostrelo_load_grey(const std::uint8_t* levels, std::int32_t width, std::int32_t height) {
  Engine& engine = TheEngine();
  if (!engine.run.OpenAllowed() || width <= 0 || height <= 0) return LOAD_UNREADABLE;
  if (std::int64_t{width} * height > kMaxPicturePixels) return LOAD_TOO_LARGE;
  ImageStore store;
  store.pixels.assign(levels, levels + std::int64_t{width} * height);
  store.header = GreyHeader(width, height);
  SetGreyPalette(&store.palette);
  store.source = PictureSource::ConvertedPicture;
  Loaded(engine, std::move(store));
  return LOAD_OK;
}

EMSCRIPTEN_KEEPALIVE std::int32_t ostrelo_width() { return TheEngine().document.Width(); }
EMSCRIPTEN_KEEPALIVE std::int32_t ostrelo_height() { return TheEngine().document.Height(); }

// Thresholds the picture again; refused while a run is in progress.
EMSCRIPTEN_KEEPALIVE int ostrelo_set_threshold(int threshold) {
  Engine& engine = TheEngine();
  if (!engine.document.HasImage() || engine.run.RunInProgress()) return 0;
  engine.document.SetThreshold(static_cast<float>(threshold));
  ForgetRun(engine);
  engine.run.SetUiState(STATE_LOADED);
  return 1;
}

EMSCRIPTEN_KEEPALIVE int ostrelo_threshold() { return static_cast<int>(TheEngine().document.Threshold()); }

// Otsu's threshold of the picture; the current one when it has none.
EMSCRIPTEN_KEEPALIVE int ostrelo_otsu_threshold() {
  const ImageDocument& document = TheEngine().document;
  return document.OtsuThreshold().value_or(static_cast<int>(document.Threshold()));
}

EMSCRIPTEN_KEEPALIVE int ostrelo_select_method(int method) {
  Engine& engine = TheEngine();
  if (engine.run.RunInProgress()) return 0;
  engine.run.SelectMethod(method);
  return engine.run.SelectedMethod() == method ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int ostrelo_method() { return TheEngine().run.SelectedMethod(); }

// The table of methods as JSON, in id order: id, batch name, Spanish name.
EMSCRIPTEN_KEEPALIVE const char* ostrelo_methods() {
  std::string& json = TheEngine().text;
  json = "[";
  for (const MethodInfo& method : Methods()) {
    if (json.size() > 1) json += ",";
    json += "{\"id\":" + std::to_string(method.id) + ",\"batch\":\"" + method.batchName + "\",\"name\":\"" +
            method.fullName + "\"}";
  }
  json += "]";
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE void ostrelo_step() {
  Engine& engine = TheEngine();
  if (!engine.run.RunInProgress() && !engine.run.History()) ForgetRun(engine);
  if (engine.port.RunEnded() && !engine.run.EarlierFrameShown()) return;
  engine.run.OnStep();
}

EMSCRIPTEN_KEEPALIVE void ostrelo_fast_forward() { TheEngine().run.OnFastForward(); }

EMSCRIPTEN_KEEPALIVE void ostrelo_stop() {
  Engine& engine = TheEngine();
  if (!engine.run.WorkerRunning()) return;
  engine.stopped = true;
  engine.run.OnStop();
}

// The run on screen was ended by Parar rather than by its method.
EMSCRIPTEN_KEEPALIVE int ostrelo_stopped() { return TheEngine().stopped ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void ostrelo_restart() {
  Engine& engine = TheEngine();
  if (engine.run.RunInProgress()) return;
  ForgetRun(engine);
  engine.run.OnRestart();
}

EMSCRIPTEN_KEEPALIVE void ostrelo_step_back() { TheEngine().run.OnStepBack(); }

// Steps until the run has shown publish `frame` and pauses there, or has
// ended; gives up after `budgetMs`, so the page can breathe and the run's
// thread can start. Never waits on the worker otherwise. 1 when done.
EMSCRIPTEN_KEEPALIVE int ostrelo_advance_to(double frame, double budgetMs) {
  Engine& engine = TheEngine();
  const auto target = static_cast<std::int64_t>(frame);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(budgetMs);
  if (!engine.run.RunInProgress()) {
    if (engine.port.RunEnded() || engine.stopped || !engine.document.HasImage()) return 1;
    ForgetRun(engine);
    engine.run.OnStep();
  }
  while (engine.run.RunInProgress()) {
    if (!engine.run.StepInProgress()) {
      if (engine.run.PublishCount() >= target) return 1;
      engine.run.OnStep();
    }
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::yield();
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE int ostrelo_state() {
  Engine& engine = TheEngine();
  if (!engine.document.HasImage()) return PAGE_IDLE;
  if (engine.stopped || engine.port.RunEnded()) return PAGE_FINISHED;
  if (engine.run.RunInProgress()) return engine.run.StepInProgress() ? PAGE_RUNNING : PAGE_PAUSED;
  return PAGE_LOADED;
}

EMSCRIPTEN_KEEPALIVE double ostrelo_publish_count() { return static_cast<double>(TheEngine().run.PublishCount()); }

// Frames of the run so far: frame K is what publish K showed, frame 0 the
// run's input; 0 before a run.
EMSCRIPTEN_KEEPALIVE double ostrelo_frame_count() {
  const auto history = TheEngine().run.History();
  return history ? static_cast<double>(history->FrameCount()) : 0.0;
}

// The frame on screen, in the same count.
EMSCRIPTEN_KEEPALIVE double ostrelo_shown_frame() {
  Engine& engine = TheEngine();
  if (const auto earlier = engine.run.EarlierFrameShown()) return static_cast<double>(*earlier + 1);
  return ostrelo_frame_count();
}

// Shows frame K (from 1) while the run waits or after it.
EMSCRIPTEN_KEEPALIVE int ostrelo_show_frame(double frame) {
  if (frame < 1) return 0;
  return TheEngine().run.ShowFrame(static_cast<std::size_t>(frame) - 1) ? 1 : 0;
}

// Counts every change of the image shown.
EMSCRIPTEN_KEEPALIVE double ostrelo_version() { return static_cast<double>(TheEngine().document.Version()); }

// The image shown through its palette, 4 bytes a pixel, top row first; null
// without an image. Valid until the next call. Under the document's lock only
// the cells and the palette are copied: the run's worker waits on that lock
// to show its next frame, and the page asks for an image every frame.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ostrelo_render() {
  Engine& engine = TheEngine();
  std::array<std::uint32_t, 256> colours{};
  const bool read = engine.document.ReadImage([&engine, &colours](const BmpInfoHeader& header,
                                                                  const std::uint8_t* pixels, const Palette& palette) {
    const std::size_t count = static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight);
    engine.cells.assign(pixels, pixels + count);
    for (std::size_t v = 0; v < colours.size(); ++v) {
      const std::uint8_t* entry = &palette[4 * v];  // blue, green, red, reserved
      // Red, green, blue, opaque, in memory order: WebAssembly is little-endian.
      colours[v] = std::uint32_t{entry[2]} | std::uint32_t{entry[1]} << 8 | std::uint32_t{entry[0]} << 16 | 0xFF000000U;
    }
  });
  if (!read) return nullptr;
  engine.rgba.resize(engine.cells.size() * 4);
  std::uint8_t* out = engine.rgba.data();
  for (const std::uint8_t cell : engine.cells) {
    std::memcpy(out, &colours[cell], 4);
    out += 4;
  }
  return engine.rgba.data();
}

// Why the pixel at (x, y) of the frame shown goes or stays, as JSON; an
// empty string outside the image.
EMSCRIPTEN_KEEPALIVE const char* ostrelo_explain(std::int32_t x, std::int32_t y) {
  Engine& engine = TheEngine();
  engine.text.clear();
  const ImageDocument& document = engine.document;
  if (x < 0 || y < 0 || x >= document.Width() || y >= document.Height() || engine.run.StepInProgress()) {
    return engine.text.c_str();
  }
  const std::optional<std::vector<std::uint8_t>> shown = document.WorkingImage();
  if (!shown) return engine.text.c_str();
  const auto history = engine.run.History();
  // Before a run, frame 0 is the thresholded image, which is also the input.
  const std::span<const std::uint8_t> inputCells = history ? history->Input() : std::span<const std::uint8_t>(*shown);
  const GridPtr frame = GridFromBytes(*shown, document.Height(), document.Width());
  const GridPtr input = GridFromBytes(inputCells, document.Height(), document.Width());
  if (!frame || !input) return engine.text.c_str();
  const std::int64_t frameIndex = static_cast<std::int64_t>(ostrelo_shown_frame());
  const int method = history ? history->Method() : engine.run.SelectedMethod();
  engine.text = ExplainAsJson(method, *frame, frameIndex, *input, y, x);
  return engine.text.c_str();
}

// Starts encoding the run's frames on screen so far as an animated GIF,
// as the desktop's "Exportar animación" does; 0 while a step is computed, an
// export is under way, or without a run.
EMSCRIPTEN_KEEPALIVE int ostrelo_animation_start() {
  Engine& engine = TheEngine();
  AnimationJob& job = engine.animation;
  if (job.state.load() == AnimationJob::WORKING || engine.run.StepInProgress()) return 0;
  auto history = engine.run.History();
  if (!history || history->FrameCount() == 0) return 0;
  if (job.thread.joinable()) job.thread.join();
  job.result = {};
  job.done.store(0);
  job.total.store(0);
  job.state.store(AnimationJob::WORKING);
  job.thread = std::thread([&job, source = AnimationSourceOf(std::move(history))] {
    job.result = EncodeAnimation(source, kDefaultFps, kDefaultMaxFrames, [&job](std::int64_t done, std::int64_t total) {
      job.done.store(done);
      job.total.store(total);
      return true;
    });
    job.state.store(job.result.animation ? AnimationJob::DONE : AnimationJob::FAILED);
  });
  return 1;
}

// 0 none, 1 encoding, 2 done, 3 failed.
EMSCRIPTEN_KEEPALIVE int ostrelo_animation_state() { return TheEngine().animation.state.load(); }
EMSCRIPTEN_KEEPALIVE double ostrelo_animation_done() { return static_cast<double>(TheEngine().animation.done.load()); }
EMSCRIPTEN_KEEPALIVE double ostrelo_animation_total() { return static_cast<double>(TheEngine().animation.total.load()); }

// The finished GIF's bytes and length; the failure's reason otherwise.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ostrelo_animation_bytes() {
  const AnimationJob& job = TheEngine().animation;
  return job.state.load() == AnimationJob::DONE ? job.result.animation->bytes.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double ostrelo_animation_length() {
  const AnimationJob& job = TheEngine().animation;
  return job.state.load() == AnimationJob::DONE ? static_cast<double>(job.result.animation->bytes.size()) : 0.0;
}
EMSCRIPTEN_KEEPALIVE const char* ostrelo_animation_error() {
  const AnimationJob& job = TheEngine().animation;
  return job.state.load() == AnimationJob::FAILED ? job.result.error.c_str() : "";
}

}  // extern "C"
