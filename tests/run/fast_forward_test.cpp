// Fast forward leaves most published grids out of the working image. What a
// person can see must not change: every pause, the end of a run and a
// stopped run show exactly the last published grid, every publish still
// counts, and a port that records frames still gets every one of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

// A disk with an off-centre hole, large enough that a run lasts a while and
// a stop can land in its middle: the medial axis publishes hundreds of
// distance steps at 28 x 28, the thinning methods dozens of passes at 56 x 56.
std::vector<std::string> DiskWithHole(int side) {
  std::vector<std::string> picture(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.'));
  const double centre = (side - 1) / 2.0;
  const double radius = side / 2.0 - 3;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const bool inDisk = std::hypot(r - centre, c - centre) < radius;
      const bool inHole = std::hypot(r - centre + side / 9.0, c - centre - side / 6.0) < side / 14.0;
      if (inDisk && !inHole) picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '#';
    }
  }
  return picture;
}

class FastForward : public testing::TestWithParam<MethodCase> {
 protected:
  int Method() const { return GetParam().method; }
  // Each distance step of the medial axis costs the whole map, so its picture is smaller.
  const std::vector<std::string>& Picture() const {
    static const std::vector<std::string> small = DiskWithHole(28);
    static const std::vector<std::string> large = DiskWithHole(56);
    return IsAxisMethod(Method()) ? small : large;
  }
  void Start(RunRig<>& rig) {
    rig.run->SelectMethod(Method());
    ASSERT_TRUE(rig.Open(Picture()));
    rig.run->OnStep();
    ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  }
  // A paused run shows the grid of its last publish, which so far is the
  // plain run's publish of the same number.
  void ExpectShowsLastPublish(RunRig<>& rig, const Reference& plain) {
    const auto count = static_cast<std::size_t>(rig.run->PublishCount());
    ASSERT_GE(count, 1u);
    ASSERT_LE(count, plain.publishes.size());
    EXPECT_EQ(rig.WorkingImage(), plain.publishes[count - 1]) << "after publish " << count;
  }
};

TEST_P(FastForward, ShowsExactImagesAtEveryPauseAndTheEndWhileLeavingOutCopies) {
  const Reference plain = RunReference(Method(), Picture());
  RunRig<> rig;
  Start(rig);
  rig.run->OnFastForward();
  // The medial axis pauses at its stage ends; a Step there shows the next grid.
  while (rig.run->WaitUntilPausedOrEnded()) {
    ExpectShowsLastPublish(rig, plain);
    rig.run->OnStep();
    if (!rig.run->WaitUntilPausedOrEnded()) break;
    ExpectShowsLastPublish(rig, plain);
    rig.run->OnFastForward();
  }
  EXPECT_EQ(rig.run->PublishCount(), static_cast<std::int64_t>(plain.publishes.size()));
  EXPECT_EQ(rig.WorkingImage(), plain.publishes.back());
  EXPECT_EQ(rig.PaletteEntry(PIXEL_MARKED), kRed);
  if (IsAxisMethod(Method())) {
    // Hundreds of distance steps take a few milliseconds, far below one
    // frame interval per step: nearly all of them stay out of the image.
    EXPECT_LT(rig.Window().invalidations, rig.run->PublishCount() / 2);
  }
}

// A stop given at a random moment of a fast forward: the run ends as if the
// stop had been noticed after the last publish it made, and every pause on
// the way shows exactly the last publish.
TEST_P(FastForward, AStopAtAnyMomentEndsOnTheImageOfTheLastPublish) {
  const auto begin = std::chrono::steady_clock::now();
  const Reference plain = RunReference(Method(), Picture());
  // Stop moments spread over about one plain run, so that some land in the
  // short moment between a thinning pass's publish and its sweep.
  const auto runTime = std::chrono::steady_clock::now() - begin;
  const int kStops = IsAxisMethod(Method()) ? 10 : 40;
  for (int stop = 0; stop < kStops; ++stop) {
    const auto delay = runTime * stop / kStops;
    SCOPED_TRACE(testing::Message() << "stop " << stop << " of " << kStops);
    RunRig<> rig;
    Start(rig);
    rig.run->OnFastForward();
    std::this_thread::sleep_for(delay);
    rig.run->OnStop();
    while (rig.run->WaitUntilPausedOrEnded()) {
      ExpectShowsLastPublish(rig, plain);
      rig.run->OnStep();
    }

    const auto count = static_cast<std::size_t>(rig.run->PublishCount());
    if (IsAxisMethod(Method()) && count < plain.publishes.size()) {
      // The skeleton stage after a stop decides on a partial distance map.
      const Reference stopped = RunReferenceStoppedAfter(Method(), Picture(), count - 1);
      EXPECT_EQ(stopped.publishes.size(), count);
      EXPECT_EQ(rig.WorkingImage(), stopped.publishes.back());
    } else if (count == 0) {
      // Stopped before its first pass was through: nothing was shown.
      EXPECT_EQ(rig.WorkingImage(), Bytes(*Grid(Picture())));
    } else {
      // A thinning run ends on the last pass it showed: the plain run's image.
      ExpectShowsLastPublish(rig, plain);
    }
    EXPECT_EQ(rig.PaletteEntry(PIXEL_MARKED), kRed);
  }
}

// Fast forward given again and again while the run goes on, each time
// clearing and setting "AvanzarFinal" again: the run still ends on the plain
// run's image and count.
TEST_P(FastForward, RepeatedFastForwardsChangeNoImage) {
  const Reference plain = RunReference(Method(), Picture());
  RunRig<> rig;
  Start(rig);
  do {
    for (int i = 0; i < 200; ++i) rig.run->OnFastForward();
  } while (rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig.run->PublishCount(), static_cast<std::int64_t>(plain.publishes.size()));
  EXPECT_EQ(rig.WorkingImage(), plain.publishes.back());
}

// ostrelo-batch's frames: a port that must see every publish gets each
// one's exact image, none left out.
// A run whose port records the working image at every invalidation, as
// ostrelo-batch's frames do.
struct FrameRecordingRig {
  ImageDocument document;
  std::vector<std::vector<std::uint8_t>> frames;
  HeadlessUiPort port{[this] { frames.push_back(document.WorkingImage().value_or(std::vector<std::uint8_t>{})); }};
  RunControl run{document, port};
};

TEST_P(FastForward, APortThatNeedsEveryPublishSeesEachOne) {
  const Reference plain = RunReference(Method(), Picture());
  FrameRecordingRig rig;
  ASSERT_TRUE(rig.port.NeedsEveryPublish());
  const auto path = WritePictureBmp(Picture());
  ASSERT_TRUE(rig.document.LoadBmpFile(path));
  std::filesystem::remove(path);
  rig.run.SetUiState(STATE_LOADED);
  rig.run.SelectMethod(Method());
  rig.run.OnStep();
  while (rig.run.WaitUntilPausedOrEnded()) rig.run.OnFastForward();

  EXPECT_EQ(rig.run.PublishCount(), static_cast<std::int64_t>(plain.publishes.size()));
  EXPECT_EQ(rig.frames, plain.publishes);
}

INSTANTIATE_TEST_SUITE_P(Methods, FastForward, testing::ValuesIn(kMethods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrelo::test
