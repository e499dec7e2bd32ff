// The pixel inspector against the runs it explains: a thinning verdict for
// frame K says what frame K+1 shows, for every pixel of random grids run by
// the real workers; the medial axis's measures are the plain walk's and its
// skeleton verdict is the run's final image; the morphological skeleton's
// facts are what each frame of its run shows.
#include "algorithms/pixel_explanation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "algorithms/guo_hall.h"
#include "algorithms/morphological_skeleton.h"
#include "algorithms/nearest_border.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "thinning_test_support.h"

namespace ostrelo {
namespace {

using test::Grid;
using test::Pic;
using test::RecordingContext;
using test::RunThinning;

using Explain = PixelExplanation (*)(const PixelGrid&, std::int64_t, std::int32_t, std::int32_t);

// Pairs a worker with the explainer for its algorithm. The test runs `body` and asks `explain`
// about the frames it published, so a row that mixed two algorithms would compare unrelated rules.
// The name becomes part of the gtest name, so it must be unique in the table and free of spaces
// and punctuation.
struct ThinningMethod {
  const char* name;
  test::ThinningBody body;
  Explain explain;
};

const ThinningMethod kThinningMethods[] = {
    {"ZhangSuen", ZhangSuenThread, ExplainZhangSuen},
    {"Stentiford", StentifordThread, ExplainStentiford},
    {"GuoHall", GuoHallThread, ExplainGuoHall},
};

// Fills the grid row by row with one draw per cell. The caller draws its sizes from the same
// generator, so one draw more or less shifts all later trials, and a trial number from an earlier
// failure then stands for another picture.
GridPtr RandomGrid(std::mt19937& random, std::int32_t rows, std::int32_t cols, double objectShare) {
  std::bernoulli_distribution object(objectShare);
  GridPtr grid = CreateGrid(rows, cols);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < cols; ++c) (*grid)[r][c] = object(random) ? PIXEL_OBJECT : PIXEL_BACKGROUND;
  }
  return grid;
}

// The runs take their grid by ownership, so a test that needs the picture afterwards hands over or
// keeps a copy. The copy is created with the source's size, which leaves CopyGrid no size mismatch
// to refuse.
GridPtr CopyOf(const PixelGrid& grid) {
  GridPtr copy = CreateGrid(grid.rows, grid.cols);
  CopyGrid(&grid, copy.get());
  return copy;
}

class ThinningVerdictTest : public testing::TestWithParam<ThinningMethod> {};

TEST_P(ThinningVerdictTest, EveryVerdictIsWhatTheNextFrameShows) {
  const ThinningMethod& method = GetParam();
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::int32_t> side(3, 11);
  for (int trial = 0; trial < 150; ++trial) {
    GridPtr input = RandomGrid(random, side(random), side(random), trial % 2 ? 0.7 : 0.5);
    std::vector<GridPtr> frames;
    // The copy must come before the run, which takes `input` by move and leaves it null. With the
    // published grids appended in order, frames[k] is the picture after k publishes, the same k
    // the explainers take.
    frames.push_back(CopyOf(*input));
    RecordingContext run = RunThinning(method.body, std::move(input));
    for (GridPtr& published : run.publishedGrids) frames.push_back(std::move(published));
    const auto last = static_cast<std::int64_t>(frames.size()) - 1;
    // Without a publish the input would be its own last frame, and no verdict would be compared
    // with a successor.
    ASSERT_GE(last, 1);
    for (std::int64_t k = 0; k <= last; ++k) {
      const PixelGrid& frame = *frames[static_cast<std::size_t>(k)];
      for (std::int32_t r = 0; r < frame.rows; ++r) {
        for (std::int32_t c = 0; c < frame.cols; ++c) {
          const PixelExplanation explanation = method.explain(frame, k, r, c);
          SCOPED_TRACE(testing::Message() << "trial " << trial << ", frame " << k << ", row " << r << ", col " << c
                                          << ": " << explanation.verdict);
          // The last frame has no successor. The explainer is not told `last`, so it must conclude
          // from the frame and its index alone that the run is over.
          if (k == last) {
            EXPECT_FALSE(explanation.markedNext.has_value());
            continue;
          }
          // An ASSERT because the value is dereferenced below. Its failure leaves the whole test,
          // not just this pixel.
          ASSERT_TRUE(explanation.markedNext.has_value());
          const PixelGrid& next = *frames[static_cast<std::size_t>(k + 1)];
          // Only a mark in the next frame counts as true. A pixel that stays object or is swept to
          // background must give false, while a Stentiford mark that is kept through the next pass
          // must give true again.
          EXPECT_EQ(*explanation.markedNext, next[r][c] == PIXEL_MARKED);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ThinningVerdictTest, testing::ValuesIn(kThinningMethods),
                         [](const auto& info) { return std::string(info.param.name); });

// One pixel whose tests and verdict were worked out by hand. The random runs check only
// `markedNext`; these cases also fix the values and the text that lead to it.
struct HandCase {
  const char* name;
  Explain explain;
  Pic frame;
  // Selects the pass that judges the frame: index 0 is the first pass, index 1 is the south-east
  // pass for Zhang-Suen and the left pass for Stentiford.
  std::int64_t frameIndex;
  std::int32_t row, col;
  std::vector<std::int64_t> numbers;  // the tests' whole-number values, in order
  // One flag per test of the explanation, in order. It can be longer than `numbers`:
  // ZhangSuenCorner has five flags but only the whole numbers 3 and 1.
  std::vector<bool> holds;
  // Compared letter for letter, so rewording a verdict in an explainer means changing it here too.
  std::string verdict;
};

// Square 3: the corner has three neighbours (E, SE, S) in one run; the centre
// eight and no crossing.
const HandCase kHandCases[] = {
    {"ZhangSuenCorner", ExplainZhangSuen, test::kSquare3, 0, 1, 1, {3, 1},
     {true, true, true, true, true}, "Se marca en el paso siguiente."},
    {"ZhangSuenCentre", ExplainZhangSuen, test::kSquare3, 0, 2, 2, {8, 0},
     {true, false, false, false, false}, "Se conserva por la condición 1."},
    // Frame 1 of the south-east pass: the north-west marks are swept first.
    {"ZhangSuenSwept", ExplainZhangSuen, {".....", ".mm..", ".m##.", ".###.", "....."}, 1, 1, 1, {1, 0},
     {false, false, false, true, true}, "Marcado en este paso: se borra antes del siguiente."},
    {"StentifordTopEdge", ExplainStentiford, test::kSquare3, 0, 1, 2, {1}, {true, true, true},
     "Se marca en el paso siguiente."},
    {"StentifordBottomEdgeUnderTop", ExplainStentiford, test::kSquare3, 0, 3, 2, {1}, {false, true, true},
     "Se conserva: no coincide con la plantilla."},
    // Frame 1 shows the top pass's marks; the left pass reads them as object.
    {"StentifordKeepsMarks", ExplainStentiford, {".....", ".mmm.", ".###.", ".###.", "....."}, 1, 1, 1, {1},
     {true, true, true}, "Ya marcado: se borra al final de la iteración."},
};

class HandCaseTest : public testing::TestWithParam<HandCase> {};

TEST_P(HandCaseTest, TestsAndVerdict) {
  const HandCase& hand = GetParam();
  const GridPtr frame = Grid(hand.frame);
  const PixelExplanation explanation = hand.explain(*frame, hand.frameIndex, hand.row, hand.col);
  ASSERT_EQ(explanation.tests.size(), hand.holds.size());
  std::vector<std::int64_t> numbers;
  std::vector<bool> holds;
  for (const PixelTest& test : explanation.tests) {
    // The value is a variant, and get_if gives null for its other alternatives. Such a test adds a
    // flag below but no number.
    if (const auto* number = std::get_if<std::int64_t>(&test.value)) numbers.push_back(*number);
    holds.push_back(test.holds);
  }
  EXPECT_EQ(numbers, hand.numbers);
  EXPECT_EQ(holds, hand.holds);
  EXPECT_EQ(explanation.verdict, hand.verdict);
}

INSTANTIATE_TEST_SUITE_P(Pixels, HandCaseTest, testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThinningExplanation, NeighboursRunFromNorthClockwiseAndStopAtTheImage) {
  const GridPtr frame = Grid({"#..", ".#.", "..."});
  const PixelExplanation centre = ExplainZhangSuen(*frame, 0, 1, 1);
  const std::array<std::optional<std::uint8_t>, 8> ring = centre.Neighbours();
  // Indices here start at 0 for north and end at 7 for north-west, one less than the k of
  // NeighbourAt, which starts at 1.
  EXPECT_EQ(ring[7], PIXEL_OBJECT);  // north-west
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(ring[k], PIXEL_BACKGROUND);
  const PixelExplanation corner = ExplainZhangSuen(*frame, 0, 0, 0);
  // A position outside the image is an empty optional, not background, so the two stay
  // distinguishable.
  EXPECT_FALSE(corner.Neighbours()[0].has_value());
  EXPECT_EQ(corner.Neighbours()[3], PIXEL_OBJECT);  // south-east
  EXPECT_EQ(corner.verdict, "Borde de la imagen: nunca cambia.");
  // False, not empty: the future of an edge pixel is known even when it is an object pixel, as
  // here. Empty is what the last frame of a run gives.
  EXPECT_EQ(corner.markedNext, false);
}

TEST(ThinningExplanation, PassToComeFollowsThePublishes) {
  // Zhang-Suen: north-west, south-east, ...; a swept frame without marks ends the run.
  EXPECT_EQ(NextThinningPass(0, 2, 1, false).pass, 0);
  // The arguments are the frame index, the passes in a cycle, the publishes between sweeps and
  // whether the frame shows marks. Here 3 mod 2 = 1 gives the south-east pass.
  EXPECT_EQ(NextThinningPass(3, 2, 1, true).pass, 1);
  EXPECT_TRUE(NextThinningPass(3, 2, 1, false).runEnds);
  // At frame 0 no pass has run yet, so the absence of marks must not end the run.
  EXPECT_FALSE(NextThinningPass(0, 2, 1, false).runEnds);
  // Stentiford: four templates, swept only after the fourth.
  EXPECT_EQ(NextThinningPass(6, 4, 4, true).pass, 2);
  // Frame 6 is two templates into the second iteration (6 = 4 + 2). The remaining two may still
  // mark something, so a frame without marks does not end the run here.
  EXPECT_FALSE(NextThinningPass(6, 4, 4, false).runEnds);
  // 8 is a multiple of 4: all four templates have had their turn since the last sweep and none
  // left a mark.
  EXPECT_TRUE(NextThinningPass(8, 4, 4, false).runEnds);
  // The same frame with marks goes on instead, and the marks have to be cleared before the first
  // template reads the picture again.
  EXPECT_TRUE(NextThinningPass(8, 4, 4, true).sweepFirst);
}

class AxisExplanationTest : public testing::TestWithParam<std::uint8_t> {};

TEST_P(AxisExplanationTest, MeasuresAreThePlainWalksAndTheVerdictIsTheRunsSkeleton) {
  const std::uint8_t metric = GetParam();
  std::mt19937 random(1216u + metric);
  std::uniform_int_distribution<std::int32_t> side(3, 16);
  for (int trial = 0; trial < 60; ++trial) {
    GridPtr input = RandomGrid(random, side(random), side(random), trial % 3 ? 0.8 : 0.6);
    const std::optional<BorderList> border = FindBorderPoints(*input);
    ASSERT_TRUE(border.has_value());
    auto job = std::make_unique<MedialAxisJob>();
    // The job is moved into the worker, so it gets a copy; `input` must stay unchanged for the
    // measures taken below.
    job->grid = CopyOf(*input);
    job->metric = metric;
    RecordingContext run;
    MedialAxisThread(std::move(job), run);
    ASSERT_NE(run.finalGrid, nullptr);
    GridPtr counts = CreateBlankGrid(input->rows, input->cols);
    // Outermost cells are left out; their fixed verdict is checked in the city-block test below.
    for (std::int32_t r = 1; r < input->rows - 1; ++r) {
      for (std::int32_t c = 1; c < input->cols - 1; ++c) {
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", row " << r << ", col " << c);
        const PixelExplanation explanation = ExplainMedialAxis(*run.finalGrid, *input, *border, metric, r, c);
        if ((*input)[r][c] != PIXEL_OBJECT) {
          EXPECT_FALSE(explanation.axis.has_value());
          continue;
        }
        ASSERT_TRUE(explanation.axis.has_value());
        const AxisFacts& facts = *explanation.axis;
        // This call also fills counts[r][c], which the next line reads, so the two checks must
        // stay in this order.
        EXPECT_EQ(facts.distance, NearestBorder(*input, *counts, r, c, *border, metric));
        // The grid has one byte per pixel, so the full number of nearest points goes through
        // StoredNearestCount before the comparison. The check after it compares the number itself.
        EXPECT_EQ(StoredNearestCount(static_cast<std::int64_t>(facts.nearest.size()), metric), (*counts)[r][c]);
        EXPECT_EQ(static_cast<std::int64_t>(facts.nearest.size()), WalkBorder(*input, r, c, *border, metric).Count());
        for (const BorderPoint& point : facts.nearest) {
          EXPECT_TRUE(IsBorderPixel(*input, point.row, point.col));
          // Distances are floating point, so points tie when they differ by less than
          // kTieTolerance, not when they are exactly equal.
          EXPECT_LT(std::fabs(MetricDistance(point.row, point.col, r, c, metric) - facts.distance), kTieTolerance);
        }
        EXPECT_EQ(facts.inSkeleton, (*run.finalGrid)[r][c] == PIXEL_OBJECT);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeMetrics, AxisExplanationTest,
                         testing::Values(METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN));

TEST(AxisExplanation, CentreOfASquareUnderCityBlock) {
  const GridPtr input = Grid({".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."});
  const BorderList border = *FindBorderPoints(*input);
  // The input also serves as the run's final image, so the centre counts as kept in the skeleton.
  // Under city block the centre (3, 3) is 2 from the middle of each side but 4 from a corner such
  // as (1, 1), which leaves four nearest points. Chessboard distance would make all 16 border
  // pixels tie at 2.
  const PixelExplanation centre = ExplainMedialAxis(*input, *input, border, METRIC_CITYBLOCK, 3, 3);
  ASSERT_TRUE(centre.axis.has_value());
  EXPECT_EQ(centre.axis->distance, 2.0f);
  // Walked from the back of the scan-ordered list.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{5, 3}, {3, 5}, {3, 1}, {1, 3}};
  std::vector<std::pair<std::int32_t, std::int32_t>> nearest;
  for (const BorderPoint& point : centre.axis->nearest) nearest.emplace_back(point.row, point.col);
  // Compares the order as well as the points, so walking the border list from the front would fail
  // here.
  EXPECT_EQ(nearest, expected);
  EXPECT_TRUE(centre.axis->localMaximum);
  EXPECT_EQ(centre.verdict, "En el esqueleto: es un máximo local.");
  const PixelExplanation outside = ExplainMedialAxis(*input, *input, border, METRIC_CITYBLOCK, 0, 3);
  EXPECT_EQ(outside.verdict, "Borde de la imagen: nunca cambia.");
}

// Every frame of runs on random pictures: a step frame's colour follows from
// the pixel's being in E^k and in its opening, and every frame's skeleton
// verdict and k are the run's.
TEST(MorphologicalExplanation, FactsAreWhatEachFrameShows) {
  std::mt19937 random(27);
  // Sides start at 1, so grids with no interior at all are covered too.
  std::uniform_int_distribution<std::int32_t> side(1, 14);
  for (int trial = 0; trial < 60; ++trial) {
    GridPtr input = RandomGrid(random, side(random), side(random), trial % 2 ? 0.9 : 0.7);
    const std::optional<ErosionDepths> depths = MeasureErosionDepths(*input);
    ASSERT_TRUE(depths.has_value());
    RecordingContext run;
    MorphologicalSkeletonThread(CopyOf(*input), run);
    ASSERT_FALSE(run.publishedGrids.empty());
    // Here `last` is the number of publishes, since the input is frame 0 and frame k is
    // publishedGrids[k - 1].
    const auto last = static_cast<std::int64_t>(run.publishedGrids.size());
    for (std::int64_t k = 0; k <= last; ++k) {
      const PixelGrid& frame = k == 0 ? *input : *run.publishedGrids[static_cast<std::size_t>(k - 1)];
      for (std::int32_t r = 0; r < frame.rows; ++r) {
        for (std::int32_t c = 0; c < frame.cols; ++c) {
          SCOPED_TRACE(testing::Message() << "trial " << trial << ", frame " << k << ", row " << r << ", col " << c);
          const PixelExplanation explanation = ExplainMorphological(frame, k, *input, r, c);
          if ((*input)[r][c] != PIXEL_OBJECT) {
            EXPECT_FALSE(explanation.morphology.has_value());
            continue;
          }
          ASSERT_TRUE(explanation.morphology.has_value());
          const MorphologyFacts& facts = *explanation.morphology;
          // Depth and skeleton step are properties of the input, so they must come out the same
          // for every frame of the run.
          EXPECT_EQ(facts.depth, depths->At(r, c));
          const std::optional<std::int32_t> step = SkeletonStepOf(*depths, r, c);
          EXPECT_EQ(facts.skeletonK, step ? std::optional<std::int64_t>(*step) : std::nullopt);
          // The input and the final image are not step frames, so the colour rule below does not
          // apply to them.
          if (k == 0 || k == last) continue;
          // Frame 1 shows step 0, frame 2 step 1, and so on.
          ASSERT_EQ(facts.k, k - 1);
          // The tests are read by position: index 1 is membership of E^k, index 2 being outside
          // its opening. Reordering them in the explainer breaks this check.
          const bool inEroded = explanation.tests[1].holds;
          const bool outsideOpening = explanation.tests[2].holds;
          // A pixel still in E^k is either added at this step or only eroding. One that has left
          // E^k can have joined the skeleton only at an earlier step, so having any `skeletonK` is
          // enough to show it as skeleton so far.
          const std::uint8_t expected = inEroded ? (outsideOpening ? MORPH_ADDED : MORPH_ERODING)
                                        : facts.skeletonK ? MORPH_SKELETON_SO_FAR
                                                          : PIXEL_BACKGROUND;
          EXPECT_EQ(frame[r][c], expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace ostrelo
