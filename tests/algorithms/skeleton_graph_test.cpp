/*
 * Compares the fast skeleton analysis with a plain oracle, on drawings with known figures, on
 * random pictures and on what the thinning and medial axis methods leave. A drawing becomes a
 * PixelSet, is analysed together with frame 0, which supplies the widths, and each Branch is
 * turned into the oracle's PlainBranch. ExpectSameAsOracle then checks the summary, the table
 * order, the branches as sets and the steps of each path. Smaller tests pin down the comparison of
 * lengths, the widths at the picture's edge and the lookup of pixels. The random tests use fixed
 * seeds, so a failure can be repeated.
 */
#include "algorithms/skeleton_graph.h"

#include <gtest/gtest.h>

#include <random>

#include "algorithms/medial_axis.h"
#include "algorithms/recording_context.h"
#include "algorithms/skeleton_oracle.h"
#include "algorithms/spur_pruning.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"

namespace ostrelo::test {
namespace {

// Frame 0 as rows of 0 and 255: '.' is background.
std::vector<std::vector<std::uint8_t>> RowsOf(const Drawing& frame0) {
  std::vector<std::vector<std::uint8_t>> rows;
  for (const std::string& line : frame0) {
    std::vector<std::uint8_t>& row = rows.emplace_back();
    // Anything but '.' counts as object here, while SetOf takes just '#'.
    for (const char ch : line) row.push_back(ch == '.' ? PIXEL_BACKGROUND : PIXEL_OBJECT);
  }
  return rows;
}

SkeletonAnalysis Analyze(const Drawing& s, const Drawing& frame0) {
  const PixelSet pixels = SetOf(s);
  // The rows must outlive the distance call, because the lambda hands out pointers into them.
  const auto rows = RowsOf(frame0);
  const auto distances =
      SquaredDistancesToBackground(pixels, [&rows](std::int32_t r) { return rows[static_cast<std::size_t>(r)].data(); });
  // Without distances the analysis gets a null pointer and has to do without widths.
  return AnalyzeSkeleton(pixels, distances ? &*distances : nullptr);
}

// A branch as the oracle describes it, for comparing the two as sets.
PlainBranch AsPlain(const Branch& b) {
  PlainBranch p;
  p.skeleton = b.skeleton;
  p.type = static_cast<int>(b.type);
  p.straight = b.length.straight;
  p.diagonal = b.length.diagonal;
  p.euclidean = b.euclidean;
  // The oracle writes x for the column and y for the row, so the two swap places against GridCell.
  p.x1 = b.first.col, p.y1 = b.first.row, p.x2 = b.second.col, p.y2 = b.second.row;
  p.pixels = b.pixels;
  if (b.width) p.width = std::tuple(b.width->mean, b.width->min, b.width->max);
  // The path becomes a set of cells, so the direction of the walk and a start repeated at the end
  // of a closed path make no difference.
  for (const GridCell& cell : b.path) p.cells.insert({cell.row, cell.col});
  return p;
}

// The key holds references into the branch, so it must not outlive it. Euclidean length and widths
// are left out because they are doubles and are compared with a tolerance instead.
auto ExactKey(const PlainBranch& b) {
  return std::tie(b.y1, b.x1, b.y2, b.x2, b.type, b.skeleton, b.straight, b.diagonal, b.pixels, b.cells);
}

void ExpectSameAsOracle(const Drawing& s, const Drawing& frame0) {
  SCOPED_TRACE(::testing::PrintToString(s));
  const PlainAnalysis plain = PlainSkeleton(s).Analyze(frame0);
  const SkeletonAnalysis fast = Analyze(s, frame0);
  const SkeletonSummary& summary = fast.summary;
  EXPECT_EQ(summary.skeletonPixels, plain.skeletonPixels);
  EXPECT_EQ(summary.components, plain.components);
  EXPECT_EQ(summary.loops, plain.loops);
  EXPECT_EQ(summary.ends, plain.ends);
  EXPECT_EQ(summary.junctions, plain.junctions);
  EXPECT_EQ(summary.junctionPixels, plain.junctionPixels);
  EXPECT_EQ(summary.isolated, plain.isolated);
  EXPECT_EQ(summary.cycles, plain.cycles);
  // The sizes are asserted, not just expected, since the loops below use one index for both lists.
  ASSERT_EQ(summary.branches, static_cast<std::int64_t>(plain.branches.size()));
  ASSERT_EQ(fast.branches.size(), plain.branches.size());

  std::vector<PlainBranch> mine;
  for (const Branch& branch : fast.branches) mine.push_back(AsPlain(branch));
  // The table order has to be checked before the sort below destroys it. Branches with the same
  // two ends may come in either order, hence less or equal.
  for (std::size_t k = 1; k < mine.size(); ++k) {
    EXPECT_LE(std::tie(mine[k - 1].y1, mine[k - 1].x1, mine[k - 1].y2, mine[k - 1].x2),
              std::tie(mine[k].y1, mine[k].x1, mine[k].y2, mine[k].x2));
  }
  std::vector<PlainBranch> theirs = plain.branches;
  const auto byKey = [](const PlainBranch& a, const PlainBranch& b) { return ExactKey(a) < ExactKey(b); };
  // Sorting both lists by the full key pairs up equal branches, even where several share both
  // ends, as the two halves of a ring between two junctions do.
  std::sort(mine.begin(), mine.end(), byKey);
  std::sort(theirs.begin(), theirs.end(), byKey);
  StepCount total;
  for (std::size_t k = 0; k < mine.size(); ++k) {
    EXPECT_EQ(ExactKey(mine[k]), ExactKey(theirs[k]));
    EXPECT_NEAR(mine[k].euclidean, theirs[k].euclidean, 1e-9);
    // Both must have a width or both lack one; this is asserted because the widths are
    // dereferenced next.
    ASSERT_EQ(mine[k].width.has_value(), theirs[k].width.has_value());
    if (mine[k].width) {
      EXPECT_NEAR(std::get<0>(*mine[k].width), std::get<0>(*theirs[k].width), 1e-9);
      EXPECT_NEAR(std::get<1>(*mine[k].width), std::get<1>(*theirs[k].width), 1e-9);
      EXPECT_NEAR(std::get<2>(*mine[k].width), std::get<2>(*theirs[k].width), 1e-9);
    }
    // The sum uses the oracle's step counts, so the summary's total is checked independently of
    // the fast branches. Counts of steps add up without rounding.
    total = total + StepCount{theirs[k].straight, theirs[k].diagonal};
  }
  EXPECT_EQ(summary.totalLength, total);
  // Every branch's path is a walk along edges.
  const PixelSet pixels = SetOf(s);
  const SkeletonGraph graph(pixels);
  for (const Branch& branch : fast.branches) {
    for (std::size_t k = 1; k < branch.path.size(); ++k) {
      std::array<std::int64_t, 4> next{};
      // Just the first `count` entries of `next` are neighbours. The rest stay 0, which is a valid
      // pixel index, so searching the whole array could accept a step that is no edge.
      const int count = graph.Neighbours(pixels.IndexOf(branch.path[k - 1].row, branch.path[k - 1].col), next);
      const std::int64_t here = pixels.IndexOf(branch.path[k].row, branch.path[k].col);
      EXPECT_NE(std::find(next.begin(), next.begin() + count, here), next.begin() + count);
    }
  }
}

Drawing Blank(int rows, int cols) { return Drawing(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(cols), '.')); }

struct NamedCase {
  const char* name;
  Drawing s;
  Drawing frame0;  // empty: S itself
  SkeletonSummary expected;  // total length as counts
  std::vector<int> types;    // the branches' types in table order
};

// GoogleTest finds this function by argument-dependent lookup and shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const NamedCase& test, std::ostream* out) { *out << test.name; }

class NamedSkeletons : public ::testing::TestWithParam<NamedCase> {};

// The expected figures are written by hand and the oracle is asked as well. A mistake shared by
// the oracle and the fast analysis would still fail against the fixed numbers.
TEST_P(NamedSkeletons, AnalysisIsAsDefined) {
  const NamedCase& test = GetParam();
  const Drawing& frame0 = test.frame0.empty() ? test.s : test.frame0;
  const SkeletonAnalysis analysis = Analyze(test.s, frame0);
  EXPECT_EQ(analysis.summary, test.expected);
  std::vector<int> types;
  for (const Branch& branch : analysis.branches) types.push_back(static_cast<int>(branch.type));
  EXPECT_EQ(types, test.types);
  ExpectSameAsOracle(test.s, frame0);
}

// {pixels, components, loops, ends, junctions, junction pixels, isolated, branches, cycles, {a, b}}
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedSkeletons,
    ::testing::Values(
        NamedCase{"staircase_corner", {"#...", "##..", ".##.", "..##"}, {}, {7, 1, 0, 2, 0, 0, 0, 1, 0, {6, 0}}, {0}},
        NamedCase{"block_2x2", {"....", ".##.", ".##.", "...."}, {}, {4, 1, 1, 0, 0, 0, 0, 1, 1, {4, 0}}, {3}},
        NamedCase{"loop_on_a_junction", {"..#..", ".#.#.", "..#..", "..#.."}, {}, {5, 1, 1, 1, 1, 1, 0, 2, 0, {1, 4}},
                  {2, 1}},
        NamedCase{"touching_the_border", {"#####", ".....", "....."}, {}, {5, 1, 0, 2, 0, 0, 0, 1, 0, {4, 0}}, {0}},
        NamedCase{"single_pixel", {"...", ".#.", "..."}, {}, {1, 1, 0, 0, 0, 0, 1, 0, 0, {0, 0}}, {}},
        NamedCase{"one_by_n", {"######"}, {}, {6, 1, 0, 2, 0, 0, 0, 1, 0, {5, 0}}, {0}},
        NamedCase{"all_object", {"#####", "#####", "#####", "#####"}, {}, {20, 1, 12, 0, 1, 16, 0, 4, 0, {8, 0}},
                  {2, 2, 2, 2}},
        NamedCase{"plus", {"..#..", "..#..", "#####", "..#..", "..#.."}, {},
                  {9, 1, 0, 4, 1, 1, 0, 4, 0, {8, 0}}, {1, 1, 1, 1}}));

// A length is straight + diagonal * √2. As √2 is irrational, two lengths are equal just when both
// counts agree, so the order can be decided without a tolerance.
TEST(SkeletonGraph, LengthsCompareExactly) {
  EXPECT_LT((StepCount{3, 0}), (StepCount{0, 3}));   // 3 < 4.24
  EXPECT_GT((StepCount{2, 0}), (StepCount{0, 1}));   // 2 > 1.41
  EXPECT_LT((StepCount{1, 1}), (StepCount{3, 0}));   // 2.41 < 3
  EXPECT_GT((StepCount{7, 0}), (StepCount{0, 4}));   // 7 > 5.66
  EXPECT_LT((StepCount{0, 5}), (StepCount{8, 0}));   // 7.07 < 8
  EXPECT_EQ((StepCount{2, 3}), (StepCount{2, 3}));
  EXPECT_LT((StepCount{0, 12}), (StepCount{17, 0}));  // 16.97 < 17
  // Taking one diagonal step from both sides leaves 40 diagonal against 57 straight steps.
  // Squared, that is 2 * 1600 = 3200 against 3249, so the first is shorter.
  EXPECT_LT((StepCount{0, 41}), (StepCount{57, 1}));  // 57.98 < 58.41
  EXPECT_LT((StepCount{0, 1}), (StepCount{2, 0}));    // fewer of both
  EXPECT_LT((StepCount{1, 0}), (StepCount{0, 1}));
}

TEST(SkeletonGraph, WidthsCountOnlyThePicturesOwnBackground) {
  // A bar 3 wide along the top border: outside is not background, so the
  // top row is 3 from the nearest background pixel, not 1.
  const Drawing frame0 = {"#######", "#######", "#######", "......."};
  const Drawing s = {"#######", ".......", ".......", "......."};
  const SkeletonAnalysis analysis = Analyze(s, frame0);
  ASSERT_EQ(analysis.branches.size(), 1u);
  ASSERT_TRUE(analysis.branches[0].width.has_value());
  // The width is twice the distance to the nearest background pixel less one: 2 * 3 - 1 = 5. Were
  // the outside counted as background, it would be 2 * 1 - 1 = 1.
  EXPECT_DOUBLE_EQ(analysis.branches[0].width->min, 5.0);
  EXPECT_DOUBLE_EQ(analysis.branches[0].width->max, 5.0);
  // A line one pixel wide is 1 wide.
  const Drawing line = {".....", ".###.", "....."};
  EXPECT_DOUBLE_EQ(Analyze(line, line).branches[0].width->mean, 1.0);
  // No background at all: no width.
  EXPECT_FALSE(Analyze({"###"}, {"###"}).branches[0].width.has_value());
}

Drawing RandomPicture(std::mt19937& random, int rows, int cols, double density) {
  std::bernoulli_distribution in(density);
  Drawing s = Blank(rows, cols);
  for (std::string& line : s) {
    for (char& ch : line) ch = in(random) ? '#' : '.';
  }
  return s;
}

// Frame 0 holds S and some more object pixels; now and then no background.
Drawing RandomFrame0(std::mt19937& random, const Drawing& s) {
  // A frame 0 full of object has no background pixel, so this exercises branches without a width.
  if (random() % 10 == 0) return Drawing(s.size(), std::string(s.empty() ? 0 : s[0].size(), '#'));
  Drawing frame0 = s;
  std::bernoulli_distribution grow(0.3);
  for (std::string& line : frame0) {
    for (char& ch : line) {
      // Cells are just added, never cleared, so the skeleton stays inside the object of frame 0.
      if (grow(random)) ch = '#';
    }
  }
  return frame0;
}

TEST(SkeletonGraph, RandomPicturesMatchTheOracle) {
  std::mt19937 random(26);
  for (int trial = 0; trial < 400; ++trial) {
    // Sides of 1 to 14 include single rows and columns. Densities from 0.1 to 0.7 reach from loose
    // pixels to thick clumps, which no thinning would leave but the analysis must still handle.
    const int rows = 1 + static_cast<int>(random() % 14);
    const int cols = 1 + static_cast<int>(random() % 14);
    const double density = 0.1 + 0.6 * std::uniform_real_distribution<>(0, 1)(random);
    const Drawing s = RandomPicture(random, rows, cols, density);
    ExpectSameAsOracle(s, RandomFrame0(random, s));
  }
}

// Blobs of rectangles and discs, clear of the outermost cells.
GridPtr RandomBlobs(std::mt19937& random, int rows, int cols) {
  GridPtr grid = CreateBlankGrid(rows, cols);
  const int blobs = 1 + static_cast<int>(random() % 4);
  for (int b = 0; b < blobs; ++b) {
    // The centre lies in 1 to rows - 2, so a side needs at least 3 cells or the remainder has no
    // valid divisor. The caller passes at least 6.
    const int r0 = 1 + static_cast<int>(random() % static_cast<unsigned>(rows - 2));
    const int c0 = 1 + static_cast<int>(random() % static_cast<unsigned>(cols - 2));
    const int radius = 1 + static_cast<int>(random() % 6);
    const bool disc = random() % 2 == 0;
    for (int r = std::max(1, r0 - radius); r <= std::min(rows - 2, r0 + radius); ++r) {
      for (int c = std::max(1, c0 - 2 * radius); c <= std::min(cols - 2, c0 + 2 * radius); ++c) {
        // The round blobs are ellipses twice as wide as high: with radius 3 they reach 3 rows up
        // and down and 6 columns to each side.
        if (!disc || (r - r0) * (r - r0) * 4 + (c - c0) * (c - c0) <= 4 * radius * radius) (*grid)[r][c] = PIXEL_OBJECT;
      }
    }
  }
  return grid;
}

Drawing DrawingOf(const PixelGrid& grid) {
  Drawing s = Blank(grid.rows, grid.cols);
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      // Just PIXEL_OBJECT becomes '#'; a marked or grey pixel counts as background here.
      if (grid[r][c] == PIXEL_OBJECT) s[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '#';
    }
  }
  return s;
}

// What each method leaves of a grid.
std::vector<Drawing> EveryMethodsResult(const PixelGrid& input) {
  std::vector<Drawing> results;
  // Each method takes over the grid it works on, so each run starts from a fresh copy of the same
  // input.
  const auto copy = [&input] {
    GridPtr grid = CreateGrid(input.rows, input.cols);
    CopyGrid(&input, grid.get());
    return grid;
  };
  for (const auto body : {&StentifordThread, &ZhangSuenThread}) {
    // A new context for each run keeps one method's final grid and counters from mixing with the
    // next one's.
    RecordingContext run;
    body(copy(), run);
    results.push_back(DrawingOf(*run.finalGrid));
  }
  for (const std::uint8_t metric : {METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN}) {
    RecordingContext run;
    auto job = std::make_unique<MedialAxisJob>();
    job->grid = copy();
    job->metric = metric;
    MedialAxisThread(std::move(job), run);
    results.push_back(DrawingOf(*run.finalGrid));
  }
  return results;
}

TEST(SkeletonGraph, EveryMethodsResultsMatchTheOracle) {
  std::mt19937 random(2026);
  std::int64_t skeletonPixels = 0;  // small shapes may leave nothing
  for (int trial = 0; trial < 40; ++trial) {
    const GridPtr input = RandomBlobs(random, 6 + static_cast<int>(random() % 20), 6 + static_cast<int>(random() % 24));
    const Drawing frame0 = DrawingOf(*input);
    for (const Drawing& result : EveryMethodsResult(*input)) {
      skeletonPixels += SetOf(result).Size();
      ExpectSameAsOracle(result, frame0);
    }
  }
  // Over the 200 results enough skeleton must be left, or the comparisons above would pass on
  // nearly empty drawings and prove little.
  EXPECT_GT(skeletonPixels, 1000);
}

TEST(SkeletonGraph, PixelSetFindsOnlyItsPixels) {
  // Indices follow the rows from top to bottom: (0,0), (0,2), (2,1), (2,2) are 0 to 3. Background
  // cells and cells just outside the picture give -1.
  const PixelSet pixels = SetOf({"#.#", "...", ".##"});
  EXPECT_EQ(pixels.IndexOf(0, 2), 1);
  EXPECT_EQ(pixels.IndexOf(2, 2), 3);
  EXPECT_EQ(pixels.IndexOf(1, 1), -1);
  EXPECT_EQ(pixels.IndexOf(-1, 0), -1);
  EXPECT_EQ(pixels.IndexOf(3, 0), -1);
  EXPECT_EQ(pixels.IndexOf(0, 3), -1);
}

}  // namespace
}  // namespace ostrelo::test
