// A stop in the middle of a pass, on pictures large enough that a pass asks
// several times whether to stop (the plain scans every row, the frontier
// every few thousand pixels): the run ends without publishing the pass, on
// a frame the unstopped run published too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "algorithms/guo_hall.h"
#include "algorithms/medial_axis.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "recording_context.h"

namespace ostrelo {
namespace {

std::uint64_t Digest(const PixelGrid& grid) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) hash = (hash ^ grid[r][c]) * 1099511628211ULL;
  }
  return hash;
}

// Keeps a digest of every publish instead of the grid: these runs publish
// hundreds of large frames.
class DigestContext : public WorkerContext {
 public:
  std::vector<std::uint64_t> digests;
  int waits = 0;
  bool ended = false;

  void WorkerBegin() override {}
  void WaitForStep() override {
    ++waits;
    publishedSinceWait_ = false;
    testsSinceWait_ = 0;
  }
  void PublishGrid(const PixelGrid& grid, const FrameChange&) override {
    digests.push_back(Digest(grid));
    publishedSinceWait_ = true;
  }
  int WorkerEnd(GridPtr) override {
    ended = true;
    return 1;
  }
  bool StopRequested() override { return false; }
  void ShowTemplate(const Template&) override {}
  void EnterRunningState() override {}
  void UseGreyPalette() override {}
  void UseBinaryPalette() override {}

 protected:
  bool publishedSinceWait_ = false;
  int testsSinceWait_ = 0;
};

// Answers yes from the second stop test a pass makes after `fromWait`
// waits: the pass has begun and asked once already.
class StopWithinPass : public DigestContext {
 public:
  explicit StopWithinPass(int fromWait) : fromWait_(fromWait) {}
  std::optional<std::size_t> publishesAtStop;

  bool StopRequested() override {
    if (publishesAtStop) return true;
    ++testsSinceWait_;
    if (waits >= fromWait_ && !publishedSinceWait_ && testsSinceWait_ >= 2) publishesAtStop = digests.size();
    return publishesAtStop.has_value();
  }

 private:
  int fromWait_;
};

// Noise keeps most object pixels on the frontier for the first passes.
GridPtr Noise(std::int32_t rows, std::int32_t cols, double density, unsigned seed) {
  GridPtr grid = CreateBlankGrid(rows, cols);
  std::mt19937 random(seed);
  std::bernoulli_distribution object(density);
  for (std::int32_t r = 1; r < rows - 1; ++r) {
    for (std::int32_t c = 1; c < cols - 1; ++c) {
      if (object(random)) (*grid)[r][c] = PIXEL_OBJECT;
    }
  }
  return grid;
}

struct ThinningCase {
  const char* name;
  int (*body)(GridPtr, WorkerContext&);
};

const ThinningCase kThinning[] = {
    {"Stentiford", StentifordThread},
    {"PlainStentiford", PlainStentifordThread},
    {"ZhangSuen", ZhangSuenThread},
    {"PlainZhangSuen", PlainZhangSuenThread},
    {"GuoHall", GuoHallThread},
    {"PlainGuoHall", PlainGuoHallThread},
};

class ThinningStop : public testing::TestWithParam<ThinningCase> {};

TEST_P(ThinningStop, WithinAPassEndsOnTheLastPublishWithNoOtherAfterIt) {
  DigestContext full;
  GetParam().body(Noise(300, 300, 0.55, 7), full);
  ASSERT_GT(full.digests.size(), 3u);

  for (int fromWait : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "from wait " << fromWait);
    StopWithinPass stopped(fromWait);
    GetParam().body(Noise(300, 300, 0.55, 7), stopped);
    EXPECT_TRUE(stopped.ended);
    ASSERT_TRUE(stopped.publishesAtStop.has_value()) << "no pass asked twice";
    // In pass `fromWait`, or a later one when that one asked only once.
    EXPECT_GE(*stopped.publishesAtStop, static_cast<std::size_t>(fromWait - 1));
    EXPECT_EQ(stopped.digests.size(), *stopped.publishesAtStop) << "a pass published after the stop";
    const std::vector<std::uint64_t> prefix(full.digests.begin(),
                                            full.digests.begin() + static_cast<std::ptrdiff_t>(stopped.digests.size()));
    EXPECT_EQ(stopped.digests, prefix);
  }
}

// A large grid takes a while to survey and seed before the first pass: a
// stop meanwhile ends the run with nothing shown.
TEST_P(ThinningStop, WhileTheRunIsPreparedEndsWithNothingShown) {
  test::RecordingContext run;
  run.stopFromTest = 5;
  GetParam().body(Noise(300, 300, 0.55, 7), run);
  EXPECT_EQ(run.Count("end"), 1);
  EXPECT_EQ(run.Count("publish"), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, ThinningStop, testing::ValuesIn(kThinning),
                         [](const auto& info) { return std::string(info.param.name); });

// The medial axis keeps its way of stopping: the stage under way ends and
// the run still publishes what its result grid then holds. The indexed
// search, stopped after the same publish, shows what the plain walk shows.
class StopAfterPublishes : public DigestContext {
 public:
  explicit StopAfterPublishes(std::size_t publishes) : publishes_(publishes) {}
  bool StopRequested() override { return digests.size() >= publishes_; }

 private:
  std::size_t publishes_;
};

class AxisStop : public testing::TestWithParam<std::uint8_t> {};

TEST_P(AxisStop, InTheDistanceStageEndsLikeThePlainWalkWithOneLastFrame) {
  for (std::size_t publishes : {0u, 2u, 50u, 400u}) {
    SCOPED_TRACE(testing::Message() << "after publish " << publishes);
    std::vector<std::vector<std::uint64_t>> runs;
    for (detail::AxisSearch how : {detail::AxisSearch::Indexed, detail::AxisSearch::PlainWalk}) {
      StopAfterPublishes run(publishes);
      auto job = std::make_unique<MedialAxisJob>();
      job->grid = Noise(60, 80, 0.8, 3);
      job->metric = GetParam();
      detail::MedialAxisThread(std::move(job), run, how);
      EXPECT_TRUE(run.ended);
      // The skeleton stage's frame is the only one after the stop.
      EXPECT_EQ(run.digests.size(), publishes + 1);
      runs.push_back(run.digests);
    }
    EXPECT_EQ(runs[0], runs[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Metrics, AxisStop, testing::Values(METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN));

}  // namespace
}  // namespace ostrelo
