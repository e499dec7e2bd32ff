/*
 * Checks spur pruning on pictures drawn as text, with '#' for object pixels. ExpectPrunedAsDefined
 * plans the removals with PlanPruning, has PlainSkeleton prune the same drawing, and wants equal
 * removals and an equal picture; it then replays the plan, analysing the graph afresh before each
 * removal. Named shapes and random pictures go through that check. The remaining tests run
 * PublishPruning on a grid and read the frames, waits and changes from a RecordingContext.
 */
#include "algorithms/spur_pruning.h"

#include <gtest/gtest.h>

#include <random>

#include "algorithms/recording_context.h"
#include "algorithms/skeleton_oracle.h"

namespace ostrelo::test {
namespace {

Drawing DrawingOf(const PixelSet& pixels) {
  Drawing s(static_cast<std::size_t>(pixels.Rows()), std::string(static_cast<std::size_t>(pixels.Cols()), '.'));
  for (const GridCell& p : pixels.Points()) s[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)] = '#';
  return s;
}

// The vector keeps the order of the removals, so a tie broken differently shows up as a
// difference; the sets drop the order of pixels within one removal.
std::vector<std::set<std::pair<int, int>>> AsSets(const std::vector<SpurRemoval>& removals) {
  std::vector<std::set<std::pair<int, int>>> sets;
  for (const SpurRemoval& removal : removals) {
    auto& set = sets.emplace_back();
    for (const GridCell& cell : removal.pixels) set.insert({cell.row, cell.col});
  }
  return sets;
}

// Prunes with both and checks the result and the properties that pruning keeps.
void ExpectPrunedAsDefined(const Drawing& s, double limit) {
  SCOPED_TRACE(::testing::PrintToString(s) + " L=" + std::to_string(limit));
  const PixelSet pixels = SetOf(s);
  const std::vector<SpurRemoval> removals = PlanPruning(pixels, limit);
  Drawing plain = s;
  // Prune also edits plain in place, so this has to run before the pictures are compared below.
  EXPECT_EQ(AsSets(removals), PlainSkeleton::Prune(plain, limit));
  const PixelSet left = PixelsLeft(pixels, removals);
  EXPECT_EQ(DrawingOf(left), plain);

  const SkeletonAnalysis before = AnalyzeSkeleton(pixels, nullptr);
  const SkeletonAnalysis after = AnalyzeSkeleton(left, nullptr);
  EXPECT_EQ(after.summary.components, before.summary.components);
  EXPECT_EQ(after.summary.loops, before.summary.loops);
  // Removing a spur can join the other two arms of its junction into a longer branch, so the
  // finished graph is analysed anew to see that no short spur is left.
  for (const Branch& branch : after.branches) {
    EXPECT_FALSE(branch.type == BranchType::EndToJunction && ShorterThan(branch.length, limit));
  }
  // Each removal, in the graph as it stands then, is one end–junction
  // branch shorter than L less its junction pixel, and no other branch's pixel.
  PixelSet current = pixels;
  for (const SpurRemoval& removal : removals) {
    const SkeletonAnalysis now = AnalyzeSkeleton(current, nullptr);
    std::set<std::pair<int, int>> gone;
    for (const GridCell& cell : removal.pixels) gone.insert({cell.row, cell.col});
    // Counts the branches that hold a removed pixel. Exactly one may, and it has one pixel more
    // than was removed: the junction, which stays to keep the rest connected.
    int owners = 0;
    for (const Branch& branch : now.branches) {
      std::set<std::pair<int, int>> cells;
      for (const GridCell& cell : branch.path) cells.insert({cell.row, cell.col});
      const bool touches = std::any_of(gone.begin(), gone.end(), [&cells](const auto& p) { return cells.count(p) > 0; });
      if (!touches) continue;
      ++owners;
      EXPECT_EQ(branch.type, BranchType::EndToJunction);
      EXPECT_TRUE(ShorterThan(branch.length, limit));
      EXPECT_EQ(branch.length, removal.length);
      EXPECT_EQ(cells.size(), gone.size() + 1);
      EXPECT_TRUE(std::includes(cells.begin(), cells.end(), gone.begin(), gone.end()));
    }
    EXPECT_EQ(owners, 1);
    current = PixelsLeft(current, {removal});
  }
}

TEST(SpurPruning, NamedCases) {
  // A loop on a junction keeps its loop as a cycle once its spur goes.
  const Drawing loop = {"..#..", ".#.#.", "..#..", "..#.."};
  ExpectPrunedAsDefined(loop, 2);
  // The spur is the single pixel in row 3, one step from the junction above it, and 1 < 2. What
  // stays is the ring of four pixels.
  const SkeletonAnalysis pruned = AnalyzeSkeleton(PixelsLeft(SetOf(loop), PlanPruning(SetOf(loop), 2)), nullptr);
  ASSERT_EQ(pruned.branches.size(), 1u);
  EXPECT_EQ(pruned.branches[0].type, BranchType::Cycle);

  // A T of three arms of 3: the tie goes to the end first in row-major
  // order, the left arm; then the junction is gone and the rest is one
  // end–end branch, never pruned.
  const Drawing tee = {"#######", "...#...", "...#...", "...#..."};
  const std::vector<SpurRemoval> removals = PlanPruning(SetOf(tee), 10);
  ASSERT_EQ(removals.size(), 1u);
  EXPECT_EQ(removals[0].length, (StepCount{3, 0}));
  EXPECT_EQ(removals[0].pixels.front().col, 0);
  ExpectPrunedAsDefined(tee, 10);

  // The centre is empty, so the four arms touch only diagonally, around a hole that pruning must
  // keep.
  const Drawing cross = {"..#..", "..#..", "##.##", "..#..", "..#.."};
  ExpectPrunedAsDefined(cross, 1.5);
  ExpectPrunedAsDefined({"#"}, 5);
  ExpectPrunedAsDefined({"####", "####"}, 5);
}

TEST(SpurPruning, RandomSkeletonsMatchTheOracle) {
  // The fixed seed repeats the same pictures on every run with the same standard library.
  std::mt19937 random(260);
  for (int trial = 0; trial < 300; ++trial) {
    const int rows = 1 + static_cast<int>(random() % 16);
    const int cols = 1 + static_cast<int>(random() % 16);
    std::bernoulli_distribution in(0.15 + 0.4 * std::uniform_real_distribution<>(0, 1)(random));
    Drawing s(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(cols), '.'));
    for (std::string& line : s) {
      for (char& ch : line) ch = in(random) ? '#' : '.';
    }
    // Limits start below 1, less than a single step, so some trials should prune nothing.
    ExpectPrunedAsDefined(s, std::uniform_real_distribution<>(0.5, 12)(random));
  }
}

// Two spurs of 1 and 2 on a ring: each removal a step, then the result.
const Drawing kTwoSpurs = {
    ".........",
    ".#######.",
    ".#.....#.",
    ".#######.",
    "...#..#..",
    "......#..",
    ".........",
};

TEST(SpurPruning, EachRemovalIsAStepAndTheResultOneMore) {
  GridPtr grid = Grid(kTwoSpurs);
  RecordingContext run;
  // Returns the number of spurs removed, 2, although three frames are published.
  EXPECT_EQ(PublishPruning(*grid, 5, run), 2);
  const Drawing ring = {".........", ".#######.", ".#.....#.", ".#######."};
  const auto below = [&ring](std::string row4, std::string row5) {
    Drawing picture = ring;
    picture.insert(picture.end(), {std::move(row4), std::move(row5), "........."});
    return picture;
  };
  // Each frame marks one spur and clears the one marked before, the shorter spur going first. The
  // last frame only clears, so it lists no changed cells.
  const std::vector<Drawing> expected = {
      below("...m..#..", "......#.."),
      below("......m..", "......m.."),
      below(".........", "........."),
  };
  EXPECT_EQ(run.published, expected);
  EXPECT_EQ(run.waits, 3);
  ASSERT_EQ(run.changes.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(run.changes[k].kind, FrameChange::Kind::Marks);
    EXPECT_EQ(run.changes[k].stage, FrameStage::Pruning);
    EXPECT_EQ(run.changes[k].swept, k > 0);
  }
  EXPECT_EQ(run.changedCells[2].size(), 0u);
  EXPECT_EQ(::ostrelo::test::Picture(*grid), expected.back());
}

TEST(SpurPruning, NoSpurNoStepAndAStopKeepsWhatIsLeft) {
  // A line has two ends and no junction, so it is left alone although its length 2 is under the
  // limit 5.
  GridPtr line = Grid({".....", ".###.", "....."});
  RecordingContext idle;
  EXPECT_EQ(PublishPruning(*line, 5, idle), 0);
  EXPECT_TRUE(idle.events.empty());

  GridPtr grid = Grid(kTwoSpurs);
  RecordingContext stopped;
  // The stop comes once the first spur has been shown as marked. That spur is not counted, and the
  // grid ends with its pixels as object again, without marks.
  stopped.stopAfterPublishes = 1;
  EXPECT_EQ(PublishPruning(*grid, 5, stopped), 0);
  EXPECT_EQ(::ostrelo::test::Picture(*grid), kTwoSpurs);
}

}  // namespace
}  // namespace ostrelo::test
