// The run history: every frame it renders is the grid its publish showed, for
// every method, forwards and backwards; and the run control shows earlier
// frames at a pause without moving the worker.
#include "run/run_history.h"

#include <gtest/gtest.h>

#include <numeric>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

// Feeds every publish to a history, as the run control does, and keeps each
// published grid and palette to compare with.
class HistoryContext : public RecordingContext {
 public:
  explicit HistoryContext(RunHistory& history) : history_(history) {}
  std::vector<bool> greyAtPublish;

  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override {
    RecordingContext::PublishGrid(grid, change);
    greyAtPublish.push_back(grey_);
    EXPECT_TRUE(history_.Append(grid, change, grey_));
  }
  void UseGreyPalette() override { grey_ = true; }
  void UseBinaryPalette() override { grey_ = false; }

 private:
  RunHistory& history_;
  bool grey_ = false;
};

void ExpectFrameIs(const RunHistory& history, std::size_t k, const HistoryContext& run) {
  SCOPED_TRACE(testing::Message() << "frame " << k);
  FrameImage frame;
  ASSERT_TRUE(history.RenderFrame(k, frame));
  EXPECT_EQ(frame.pixels, Bytes(*run.publishedGrids[k]));
  EXPECT_EQ(frame.grey, run.greyAtPublish[k]);
  EXPECT_EQ(frame.width, run.publishedGrids[k]->cols);
  EXPECT_EQ(frame.height, run.publishedGrids[k]->rows);
  EXPECT_EQ(history.Info(k).publish, k + 1);
}

class HistoryOfEveryMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(HistoryOfEveryMethod, EveryFrameIsItsPublishForwardsAndBackwards) {
  for (const PictureCase& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    const GridPtr grid = Grid(picture.picture);
    const std::vector<std::uint8_t> first = Bytes(*grid);
    const auto history =
        RunHistory::Start(GetParam().method, grid->cols, grid->rows, first.data());
    ASSERT_NE(history, nullptr);
    HistoryContext run(*history);
    RunMethodBody(GetParam().method, Grid(picture.picture), run);

    const std::size_t frames = run.publishedGrids.size();
    ASSERT_EQ(history->FrameCount(), frames);
    for (std::size_t k = 0; k < frames; ++k) ExpectFrameIs(*history, k, run);
    for (std::size_t k = frames; k-- > 0;) ExpectFrameIs(*history, k, run);
    FrameImage past;
    EXPECT_FALSE(history->RenderFrame(frames, past));
  }
}

// A run of `method` on `picture` with every publish in a history; no
// history when it cannot start.
struct RecordedRun {
  std::unique_ptr<RunHistory> history;
  std::unique_ptr<HistoryContext> run;
};

RecordedRun RecordRun(int method, const Drawing& picture) {
  const GridPtr grid = Grid(picture);
  const std::vector<std::uint8_t> first = Bytes(*grid);
  RecordedRun recorded;
  recorded.history = RunHistory::Start(method, grid->cols, grid->rows, first.data());
  if (!recorded.history) return recorded;
  recorded.run = std::make_unique<HistoryContext>(*recorded.history);
  RunMethodBody(method, Grid(picture), *recorded.run);
  return recorded;
}

void ExpectSameFrame(const FrameImage& walked, const FrameImage& rendered, std::size_t k) {
  EXPECT_EQ(walked.pixels, rendered.pixels) << "frame " << k;
  EXPECT_EQ(walked.grey, rendered.grey) << "frame " << k;
  EXPECT_EQ(walked.width, rendered.width);
  EXPECT_EQ(walked.height, rendered.height);
}

// A walk makes each frame from the one it holds; rendering one frame alone
// starts from its keyframe and stays the reference. Every frame, every
// third, and jumps back and over keyframes, through one walk.
TEST_P(HistoryOfEveryMethod, AWalkMakesTheFramesEachRenderMakes) {
  for (const PictureCase& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    const RecordedRun recorded = RecordRun(GetParam().method, picture.picture);
    ASSERT_NE(recorded.history, nullptr);
    const RunHistory* history = recorded.history.get();
    const std::size_t frames = history->FrameCount();
    FrameWalk walk(*history);
    FrameImage walked;
    FrameImage rendered;
    if (frames == 0) {
      EXPECT_FALSE(walk.Render(0, walked));
      continue;
    }

    std::vector<std::size_t> asked;
    for (std::size_t k = 0; k < frames; ++k) asked.push_back(k);
    for (std::size_t k = 0; k < frames; k += 3) asked.push_back(k);
    for (const std::size_t k : {frames - 1, frames / 2, frames / 2, std::size_t{0}, frames - 1, frames / 3}) {
      asked.push_back(k);
    }
    for (const std::size_t k : asked) {
      ASSERT_TRUE(walk.Render(k, walked)) << "frame " << k;
      ASSERT_TRUE(history->RenderFrame(k, rendered));
      ExpectSameFrame(walked, rendered, k);
    }
    EXPECT_FALSE(walk.Render(frames, walked));
    ASSERT_TRUE(walk.Render(frames - 1, walked));  // still walks after a refusal
    EXPECT_EQ(walked.pixels, Bytes(*recorded.run->publishedGrids.back()));
  }
}

TEST_P(HistoryOfEveryMethod, FiguresOfEveryFrameCountTheirPublish) {
  const RecordedRun recorded = RecordRun(GetParam().method, RandomBlobs(24, 30, 11));
  ASSERT_NE(recorded.history, nullptr);
  const RunHistory* history = recorded.history.get();
  const HistoryContext& run = *recorded.run;

  const std::size_t frames = run.publishedGrids.size();
  ASSERT_GE(frames, 2U);
  for (std::size_t k = 0; k < frames; ++k) {
    const FrameInfo info = history->Info(k);
    const auto& published = run.publishedGrids[k];
    const std::vector<std::uint8_t> bytes = Bytes(*published);
    if (info.stage == FrameStage::Distances) {
      EXPECT_EQ(info.objectLeft, -1);
      continue;
    }
    EXPECT_EQ(info.objectLeft, std::count(bytes.begin(), bytes.end(), PIXEL_OBJECT)) << "frame " << k;
    if (info.stage == FrameStage::Thinning) {
      EXPECT_EQ(info.marked, static_cast<std::int64_t>(run.changedCells[k].size())) << "frame " << k;
    }
  }
}

// The outline and the figures of chosen frames agree with every frame's own.
TEST_P(HistoryOfEveryMethod, OutlineAndChosenFiguresMatchEachFrame) {
  const RecordedRun recorded = RecordRun(GetParam().method, RandomBlobs(24, 30, 5));
  ASSERT_NE(recorded.history, nullptr);
  const RunHistory* history = recorded.history.get();

  const HistoryOutline outline = history->Outline();
  ASSERT_EQ(outline.frames, history->FrameCount());
  ASSERT_FALSE(outline.stages.empty());
  std::size_t next = 0;
  std::int64_t mostMeasured = 0;
  for (std::size_t s = 0; s < outline.stages.size(); ++s) {
    const StageSpan& stage = outline.stages[s];
    EXPECT_EQ(stage.first, next);
    ASSERT_LT(stage.first, stage.end);
    if (s > 0) {
      EXPECT_NE(stage.stage, outline.stages[s - 1].stage);
    }
    for (std::size_t k = stage.first; k < stage.end; ++k) {
      const FrameInfo info = history->Info(k);
      EXPECT_EQ(info.stage, stage.stage) << "frame " << k;
      if (info.stage == FrameStage::Distances) mostMeasured = std::max(mostMeasured, info.measured);
    }
    next = stage.end;
  }
  EXPECT_EQ(next, outline.frames);
  EXPECT_EQ(outline.mostMeasured, mostMeasured);

  const std::vector<std::size_t> chosen = {outline.frames - 1, 0, outline.frames / 2, outline.frames};
  const std::vector<FrameInfo> infos = history->InfoOf(chosen);
  ASSERT_EQ(infos.size(), chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const FrameInfo one = history->Info(chosen[i]);
    EXPECT_EQ(infos[i].publish, one.publish);
    EXPECT_EQ(infos[i].stage, one.stage);
    EXPECT_EQ(infos[i].changed, one.changed);
    EXPECT_EQ(infos[i].marked, one.marked);
    EXPECT_EQ(infos[i].objectLeft, one.objectLeft);
    EXPECT_EQ(infos[i].measured, one.measured);
  }
  EXPECT_EQ(infos.back().publish, 0U);  // past the end
}

INSTANTIATE_TEST_SUITE_P(Methods, HistoryOfEveryMethod, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& info) { return info.param.name; });
// Whole grids one after another, each a little different from the last, and
// grey ones among them.
INSTANTIATE_TEST_SUITE_P(WholeGrids, HistoryOfEveryMethod,
                         testing::Values(MethodCase{"Morphological", METHOD_MORPHOLOGICAL}),
                         [](const testing::TestParamInfo<MethodCase>& info) { return info.param.name; });

// A whole grid that differs from the one before in one layer of the shape is
// kept as that layer: a keyframe comes only about every image's worth of
// changes, where one per publish was kept before.
TEST(RunHistory, WholeGridsThatChangeLittleKeepFewKeyframes) {
  Drawing disc(64, std::string(70, '.'));
  for (int r = 0; r < 64; ++r) {
    for (int c = 0; c < 70; ++c) {
      if ((r - 31) * (r - 31) + (c - 36) * (c - 36) <= 30 * 30) disc[r][c] = '#';
    }
  }
  for (const PictureCase& picture : {PictureCase{"FullSquare", Drawing(66, std::string(66, '#'))},
                                     PictureCase{"Disc", disc}}) {
    SCOPED_TRACE(picture.name);
    const RecordedRun recorded = RecordRun(METHOD_MORPHOLOGICAL, picture.picture);
    ASSERT_NE(recorded.history, nullptr);
    const std::size_t frames = recorded.history->FrameCount();
    const std::size_t cells = Bytes(*recorded.run->publishedGrids.front()).size();
    ASSERT_GE(frames, 10U);
    EXPECT_LE(recorded.history->KeyframeBytes(), 3 * cells);
    for (std::size_t k = 0; k < frames; ++k) ExpectFrameIs(*recorded.history, k, *recorded.run);
  }
}

TEST(RunHistory, MedialAxisStagesAndMeasuredCells) {
  const Drawing picture = RandomBlobs(20, 20, 3);
  const GridPtr grid = Grid(picture);
  const std::vector<std::uint8_t> first = Bytes(*grid);
  const auto history = RunHistory::Start(METHOD_AXIS_CITYBLOCK, grid->cols, grid->rows, first.data());
  ASSERT_NE(history, nullptr);
  HistoryContext run(*history);
  RunMethodBody(METHOD_AXIS_CITYBLOCK, Grid(picture), run);
  const HistoryOutline outline = history->Outline();
  ASSERT_EQ(outline.stages.size(), 3U);
  EXPECT_EQ(outline.stages[0].stage, FrameStage::Border);
  EXPECT_EQ(outline.stages[1].stage, FrameStage::Distances);
  EXPECT_EQ(outline.stages[2].stage, FrameStage::Skeleton);
  const std::int64_t objects = std::count(first.begin(), first.end(), PIXEL_OBJECT);
  EXPECT_EQ(static_cast<std::int64_t>(outline.frames), objects + 2);  // one step per object pixel
  EXPECT_EQ(outline.mostMeasured, objects);
  EXPECT_EQ(history->Info(outline.frames - 2).measured, objects);
  const std::vector<std::int64_t> histogram = history->DistanceHistogram(outline.frames - 2);
  ASSERT_EQ(histogram.size(), 255U);
  EXPECT_EQ(std::accumulate(histogram.begin(), histogram.end(), std::int64_t{0}), objects);
  EXPECT_TRUE(history->DistanceHistogram(0).empty());  // the border is no distance
}

TEST(RunHistory, RefusesWhatItCannotHold) {
  const std::uint8_t pixel = PIXEL_OBJECT;
  EXPECT_EQ(RunHistory::Start(METHOD_STENTIFORD, -1, 1, &pixel), nullptr);
  EXPECT_EQ(RunHistory::Start(METHOD_STENTIFORD, 70000, 70000, &pixel), nullptr);
  EXPECT_EQ(RunHistory::Start(METHOD_STENTIFORD, 2, 2, nullptr), nullptr);
  const auto empty = RunHistory::Start(METHOD_STENTIFORD, 0, 0, nullptr);
  ASSERT_NE(empty, nullptr);
  FrameImage frame;
  EXPECT_FALSE(empty->RenderFrame(0, frame));
  EXPECT_EQ(empty->Info(0).publish, 0U);
}

// --- through the run control --------------------------------------------------

// Large enough for five publishes of every method.
const Drawing kThickBlock = {
    "..........",
    ".########.",
    ".########.",
    ".########.",
    ".########.",
    ".########.",
    "..........",
};

class HistoryThroughTheRunControl : public testing::TestWithParam<MethodCase> {
 protected:
  void SetUp() override {
    rig_.run->KeepEveryFrame(true);
    rig_.run->SelectMethod(GetParam().method);
    ASSERT_TRUE(rig_.Open(kThickBlock));
  }
  RunRig<> rig_;
};

TEST_P(HistoryThroughTheRunControl, FastForwardKeepsEveryPublish) {
  const Reference reference = RunReference(GetParam().method, kThickBlock);
  rig_.run->OnStep();
  while (rig_.run->WaitUntilPausedOrEnded()) rig_.run->OnFastForward();
  const auto history = rig_.run->History();
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->FrameCount(), reference.publishes.size());
  for (std::size_t k = 0; k < reference.publishes.size(); ++k) {
    FrameImage frame;
    ASSERT_TRUE(history->RenderFrame(k, frame));
    EXPECT_EQ(frame.pixels, reference.publishes[k]) << "frame " << k;
  }
  // The history outlasts the run; Restart forgets it.
  rig_.run->OnRestart();
  EXPECT_EQ(rig_.run->History(), nullptr);
}

TEST_P(HistoryThroughTheRunControl, StepBackShowsEarlierFramesWithoutMovingTheWorker) {
  const Reference reference = RunReference(GetParam().method, kThickBlock);
  ASSERT_GE(reference.publishes.size(), 5U);
  rig_.run->OnStep();
  ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  rig_.run->OnStepBack();  // no frame yet
  EXPECT_FALSE(rig_.run->EarlierFrameShown());
  for (int k = 0; k < 3; ++k) {
    rig_.run->OnStep();
    ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  }
  ASSERT_EQ(rig_.run->PublishCount(), 3);

  rig_.run->OnStepBack();
  rig_.run->OnStepBack();
  EXPECT_EQ(rig_.run->EarlierFrameShown(), std::optional<std::size_t>{0});
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[0]);
  rig_.run->OnStepBack();  // the first frame has none before it
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[0]);
  EXPECT_EQ(rig_.PaletteEntry(PIXEL_MARKED), kRed);  // every method shows its first frame in black and white

  rig_.run->OnStep();  // the next kept frame, not the worker
  EXPECT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig_.run->PublishCount(), 3);
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[1]);
  rig_.run->OnStep();
  EXPECT_FALSE(rig_.run->EarlierFrameShown());
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[2]);
  if (IsAxisMethod(GetParam().method)) {
    EXPECT_EQ(rig_.PaletteEntry(PIXEL_MARKED), kGrey50);
  }

  rig_.run->OnStep();  // at the newest: the worker goes on
  EXPECT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig_.run->PublishCount(), 4);
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[3]);

  // Fast forward from an earlier frame goes on from the newest.
  rig_.run->OnStepBack();
  while (rig_.run->WaitUntilPausedOrEnded()) rig_.run->OnFastForward();
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes.back());

  // After the end every frame can still be shown, and shown is what is saved.
  rig_.run->OnStepBack();
  const std::size_t last = reference.publishes.size() - 1;
  EXPECT_EQ(rig_.run->EarlierFrameShown(), std::optional<std::size_t>{last - 1});
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[last - 1]);
  EXPECT_TRUE(rig_.run->ShowFrame(last));
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes[last]);
  EXPECT_FALSE(rig_.run->ShowFrame(last + 1));
}

TEST_P(HistoryThroughTheRunControl, StopFromAnEarlierFrameEndsOnTheLastPublish) {
  const Reference reference = RunReference(GetParam().method, kThickBlock, /*stopAtPause=*/3);
  rig_.run->OnStep();
  ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  for (int k = 0; k < 2; ++k) {
    rig_.run->OnStep();
    ASSERT_TRUE(rig_.run->WaitUntilPausedOrEnded());
  }
  rig_.run->OnStepBack();
  rig_.run->OnStop();
  while (rig_.run->WaitUntilPausedOrEnded()) rig_.run->OnStep();  // a stage boundary may still pause
  EXPECT_EQ(rig_.WorkingImage(), reference.publishes.back());
  EXPECT_EQ(rig_.run->History()->FrameCount(), reference.publishes.size());
}

INSTANTIATE_TEST_SUITE_P(Methods, HistoryThroughTheRunControl, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ostrelo::test
