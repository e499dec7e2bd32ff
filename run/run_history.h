// The frames of one run, kept as the changes each publish reported plus a few
// whole images (keyframes), so any frame can be shown again, exported or
// charted without the run keeping a grid per publish.
//
// A frame is what one publish shows: the working image bytes and whether the
// grey palette is in use. Frame i (0-based) is publish i + 1; the image before
// the first publish is the run's input, kept apart.
//
// Layout: frames come in segments of one stage, one palette and one kind of
// change. The cells a frame changed are stored as (cell index, new value),
// 5 bytes; a distance step also stores its stretch factor, 1 byte more. A
// thinning frame stores only its marks and whether it swept: the cells it
// swept are the marks shown before it, found again when it is rendered, so
// a mark costs 5 bytes once rather than twice. Rendering a frame starts
// from the last keyframe at or before it and applies the changes up to it; a
// keyframe is taken at a whole-grid publish, and again whenever about one
// image's worth of cells has changed since the last, which bounds both the
// work of a render and the keyframes' memory.
//
// The distance stage keeps the distances before the stretch, since a new
// largest distance restretches every cell shown; a render stretches them by
// the frame's factor, as the method did.
//
// One worker appends; any thread reads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"
#include "core/huge_page_allocator.h"

namespace ostrelo {

struct FrameImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // the working image's layout: grid row r at r x width
  bool grey = false;                 // shown with the grey ramp, not black-and-white
};

struct FrameInfo {
  std::size_t publish = 0;  // 1-based
  FrameStage stage = FrameStage::Thinning;
  bool grey = false;
  std::int64_t changed = 0;     // cells this publish changed (a whole grid: every cell)
  std::int64_t marked = 0;      // thinning: cells this publish marked
  std::int64_t objectLeft = 0;  // object cells (0) in the frame; -1 in the distance stage
  std::int64_t measured = 0;    // distance stage: cells measured so far
  std::uint8_t distance = 0;    // distance stage: the distance of the cell measured
  // The run was stopped and this frame is its last, or came after the Stop
  // was noticed: it belongs to no stage (a stopped medial axis publishes
  // what it had, which is no skeleton).
  bool stopped = false;
};

// Consecutive frames of one stage.
struct StageSpan {
  FrameStage stage = FrameStage::Thinning;
  std::size_t first = 0;  // 0-based
  std::size_t end = 0;    // one past its last frame
};

// What a chart or an animation needs of the whole run, without the figures
// of every frame: a large run has millions of frames.
struct HistoryOutline {
  std::size_t frames = 0;  // none once memory has run out
  std::vector<StageSpan> stages;
  std::int64_t mostMeasured = 0;  // distance stage: the most cells a frame had measured
};

class FrameWalk;

class RunHistory {
 public:
  // A history of a run on `pixels` (width x height, the working image's
  // layout); null when memory runs out or the image has more cells than a
  // 32-bit index reaches. `method` is the run's method id, kept for readers.
  static std::unique_ptr<RunHistory> Start(int method, std::int32_t width, std::int32_t height,
                                           const std::uint8_t* pixels);
  // The same on the cells of `grid`.
  static std::unique_ptr<RunHistory> Start(int method, const PixelGrid& grid);
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  // Worker thread: the publish of `grid`, which `change` describes, shown
  // with the grey palette when `grey`. False once memory has run out: the
  // history then counts frames but renders none.
  bool Append(const PixelGrid& grid, const FrameChange& change, bool grey);

  // Worker thread: the run has noticed a Stop; the frames from here on, and
  // the last one, are the stopped run's.
  void MarkStopped();
  // The run was stopped; the frame count when it noticed.
  std::optional<std::size_t> StoppedAt() const;

  std::size_t FrameCount() const;
  // The exact image of frame `index`; false for an index past the end or a
  // frame no longer kept. Each call starts from the frame's keyframe; a
  // sequence of frames is cheaper through a FrameWalk.
  bool RenderFrame(std::size_t index, FrameImage& out) const;
  // Figures of frame `index`; a default FrameInfo past the end.
  FrameInfo Info(std::size_t index) const;
  // The figures of each of `frames`, in one lock.
  std::vector<FrameInfo> InfoOf(std::span<const std::size_t> frames) const;
  // The frame count and the stages, in one lock.
  HistoryOutline Outline() const;
  // Distance stage: how many measured cells hold each distance (0..254) in
  // frame `index`; empty outside the stage.
  std::vector<std::int64_t> DistanceHistogram(std::size_t index) const;

  int Method() const { return method_; }
  // The image the run started from, before its first publish (rows of Width()).
  std::span<const std::uint8_t> Input() const { return input_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Memory ran out during an append: no frame renders any more.
  bool Broken() const;
  // What the history holds: keyframes, changes, the newest image and figures.
  std::size_t MemoryBytes() const;
  std::size_t KeyframeBytes() const;
  // Cells changed over the whole run, as stored.
  std::int64_t ChangedCells() const;

 private:
  friend class FrameWalk;
  RunHistory(int method, std::int32_t width, std::int32_t height);
  // A history whose input `fillInput(input, cells)` writes.
  static std::unique_ptr<RunHistory> Begin(int method, std::int32_t width, std::int32_t height,
                                           const std::function<void(std::uint8_t*, std::size_t)>& fillInput);

  struct Keyframe {
    std::size_t frame = 0;            // the image before frame `frame`'s changes
    LargeVector<std::uint8_t> cells;  // empty: every cell background, the input or the newest frame
    bool input = false;               // the run's input, not copied again
    // Held by `newest_` until an append is about to change it: a run's last
    // whole frame is then never copied.
    bool inNewest = false;
  };
  struct Segment {
    std::size_t firstFrame = 0;
    std::size_t firstChange = 0;
    FrameStage stage = FrameStage::Thinning;
    bool grey = false;
    bool distances = false;  // one change per frame, with its stretch factor
    bool marks = false;      // thinning: each frame's marks, its sweep implied
    std::size_t firstRecord = 0;   // outside the distance stage: its first frame's record
    std::size_t firstStretch = 0;  // in it: its first frame's stretch factor
  };
  // Figures of a frame outside the distance stage, and where its changes end.
  struct FrameRecord {
    std::size_t changesEnd = 0;
    std::int64_t changed = 0;
    std::int64_t marked = 0;
    std::int64_t objectLeft = 0;
    bool swept = false;  // thinning: the marks shown before turned background first
  };

  // Storage that grows in fixed blocks of one huge page: no doubling, so no
  // twice the room, and one page fault a block. WebAssembly has no huge
  // pages, and its memory's first touch costs about 4 ms a megabyte, so
  // there blocks are small and taken only as they fill: a block zeroed ahead
  // of its use is paid for again in the run.
  template <typename T>
  class BlockArray {
   public:
    void PushBack(T value);
    // Blocks for `count` values, each written through once now (in
    // WebAssembly only the room to list them).
    void Reserve(std::size_t count);
    T operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    std::size_t Size() const { return size_; }
    std::size_t Bytes() const { return blocks_.size() * kBlock * sizeof(T); }
    void Clear() {
      blocks_.clear();
      size_ = 0;
    }
    // Forgets the values from `size` on; their blocks stay for the next.
    void Truncate(std::size_t size) { size_ = std::min(size, size_); }

   private:
#if defined(__EMSCRIPTEN__)
    static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
#else
    static constexpr std::size_t kBlockBytes = kHugePageBytes;
#endif
    static constexpr std::size_t kShift = std::bit_width(kBlockBytes / sizeof(T)) - 1;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<LargeVector<T>> blocks_;
    std::size_t size_ = 0;
  };

  std::size_t CellCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  // The rest run under the lock.
  void AppendLocked(const PixelGrid& grid, const FrameChange& change, bool grey);
  void Break();
  std::uint32_t IndexOf(GridCell cell) const;
  void AppendMarks(const FrameChange& change, std::size_t frame);
  void AppendWhole(const PixelGrid& grid, std::size_t frame, bool startsSegment);
  // The whole `grid` as the cells where it differs from `newest_`, the frame
  // before it; false, changing nothing, where a keyframe is the better keep.
  bool AppendDifferences(const PixelGrid& grid);
  // Room for `count` changes, if memory allows.
  void ReserveChanges(std::size_t count);
  // Before `newest_` changes: a keyframe it holds gets a copy of its own.
  void KeyframeLeavesNewest();
  void RecordChange(std::uint32_t index, std::uint8_t value);
  std::int64_t KeyframeSpacing() const;
  std::size_t SegmentIndexOf(std::size_t frame) const;
  std::size_t ChangesBegin(std::size_t frame) const;
  std::size_t ChangesEnd(std::size_t frame) const;
  unsigned StretchOf(std::size_t frame) const;
  static void Stretch(std::vector<std::uint8_t>& cells, unsigned factor);
  FrameInfo InfoLocked(std::size_t frame) const;
  template <typename Cells>
  void RenderLocked(std::size_t frame, Cells& cells) const;
  std::vector<Keyframe>::const_iterator KeyframeOf(std::size_t frame) const;
  template <typename Cells>
  void LoadKeyframe(const Keyframe& keyframe, Cells& cells) const;
  // Applies frames [first, last] to `cells`, which hold frame first - 1.
  template <typename Cells>
  void ApplyFrames(std::size_t first, std::size_t last, Cells& cells, std::vector<std::uint32_t>& marked,
                   bool& markedKnown) const;
  // `out` gets `cells` as frame `index` shows them: stretched in the
  // distance stage, with its palette and size.
  void FinishFrame(std::size_t index, std::span<const std::uint8_t> cells, FrameImage& out) const;
  // Applies the thinning frames [first, last] of one segment to `cells`.
  template <typename Cells>
  static void ApplyMarks(const Segment& segment, std::size_t first, std::size_t last, const RunHistory& history,
                         Cells& cells, std::vector<std::uint32_t>& marked, bool& markedKnown);

  const int method_;
  const std::int32_t width_;
  const std::int32_t height_;
  LargeVector<std::uint8_t> input_;  // set by Start, never changed after
  mutable std::mutex mutex_;

  std::size_t frames_ = 0;
  std::vector<Segment> segments_;
  std::vector<FrameRecord> records_;  // frames outside the distance stage, in order
  std::vector<Keyframe> keyframes_;   // in frame order
  BlockArray<std::uint32_t> changedCells_;
  BlockArray<std::uint8_t> changedValues_;
  BlockArray<std::uint8_t> stretches_;  // one per distance frame, in order
  bool broken_ = false;
  std::optional<std::size_t> stoppedAt_;

  // The newest frame, kept up to date by every append but a thinning one
  // (`newestKept_`): what a keyframe copies, and the newest frame's render.
  // A thinning run's keyframes are rendered instead.
  LargeVector<std::uint8_t> newest_;
  bool newestKept_ = true;
  unsigned newestStretch_ = 1;
  std::int64_t objectLeft_ = 0;
  std::int64_t markedNow_ = -1;  // cells marked in the newest frame; -1 before they are counted
  std::int64_t changesSinceKeyframe_ = 0;
  std::int64_t changedTotal_ = 0;
};

// Frames of one history asked for mostly in increasing order (an animation,
// a sweep through the run): each is made from the one before rather than
// from its keyframe, so a sequence applies every change once, where frame
// by frame it would apply up to an image's worth of changes per frame. A
// frame behind the one held, or past a keyframe after it, starts again
// from its keyframe. Holds one image; one thread at a time.
class FrameWalk {
 public:
  // `history` must outlive the walk.
  explicit FrameWalk(const RunHistory& history) : history_(history) {}
  // The same image RunHistory::RenderFrame makes.
  bool Render(std::size_t index, FrameImage& out);

 private:
  const RunHistory& history_;
  std::vector<std::uint8_t> cells_;  // frame `held_`, unstretched
  std::optional<std::size_t> held_;
  std::vector<std::uint32_t> marked_;  // cells marked since the last sweep, when known
  bool markedKnown_ = false;
};

}  // namespace ostrelo
