// Why a pixel goes or stays: one pixel of a frame, explained by the method's
// own tests, for the window's inspector and `ostrelo-batch --explain`.
//
// Contents:
//   PixelExplanation     the 3x3 block, the tests with their values, the verdict
//   NextThinningPass     which pass the publish after frame K makes
//   ExplainZhangSuen, ExplainGuoHall, ExplainStentiford, ExplainMedialAxis,
//   ExplainMorphological
//
// Frame 0 is the thresholded image before the first publish; frame K shows
// the marks of publish K. The thinning verdicts say what the next publish
// shows at the pixel, so they are asked of the grid that publish starts from:
// Zhang-Suen sweeps every pass's marks before the next pass; Stentiford keeps
// them through the four passes of an iteration and sweeps after the fourth.
// A frame after which nothing is swept ends the run. Every test calls the
// predicate the run itself decides with; the texts are the program's Spanish.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "algorithms/medial_axis.h"
#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

struct PixelTest {
  std::string name;
  std::variant<bool, std::int64_t, double> value;
  bool holds = false;
};

// What the medial axis measures at an object pixel of the run's input.
struct AxisFacts {
  float distance = 0;           // as the search finds it, unscaled
  BorderList nearest;           // the equidistant nearest border pixels, walk order
  bool localMaximum = false;
  bool inSkeleton = false;
};

// What the morphological skeleton knows of an object pixel of the input.
struct MorphologyFacts {
  std::int64_t k = 0;                      // the step explained
  std::int32_t depth = 0;                  // the last k with the pixel in E^k
  std::optional<std::int64_t> skeletonK;   // the k that adds it to the skeleton
};

struct PixelExplanation {
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::uint8_t value = 0;
  // The 3x3 block row by row, centre at 4; none outside the image.
  std::array<std::optional<std::uint8_t>, 9> block{};
  // The template of the Stentiford pass to come.
  std::optional<Template> pattern;
  std::vector<PixelTest> tests;
  // Said beside every count (a whole-number test) where the block shows the
  // cells otherwise than the counts take them; empty mostly.
  std::string countNote;
  std::string verdict;
  // The numbers the verdict names as %1, %2, ..., written in the reader's
  // language after the verdict is translated.
  std::vector<double> verdictNumbers;
  // Thinning: the next publish shows the pixel marked. None when no publish follows.
  std::optional<bool> markedNext;
  std::optional<AxisFacts> axis;
  std::optional<MorphologyFacts> morphology;

  // The eight neighbours, N then clockwise.
  std::array<std::optional<std::uint8_t>, 8> Neighbours() const;
};

struct ThinningPass {
  int pass = 0;            // Zhang-Suen: 0 north-west, 1 south-east; Stentiford: template 0..3
  bool sweepFirst = false; // the marks of frame K are swept before it
  bool runEnds = false;    // frame K swept nothing away: no publish follows
};

// The passes take turns, `passCount` of them (Zhang-Suen 2, Stentiford 4),
// and marks are swept after every `passesPerSweep` publishes (1 and 4);
// `frameHasMarks` whether frame K (K >= 1) holds a mark.
ThinningPass NextThinningPass(std::int64_t frameIndex, int passCount, int passesPerSweep, bool frameHasMarks);

// `frame` is frame `frameIndex` of the run; (r, c) inside it.
// The pixel's value and 3x3 block in `frame`, nothing explained yet.
PixelExplanation DescribePixel(const PixelGrid& frame, std::int32_t r, std::int32_t c);
PixelExplanation ExplainZhangSuen(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r, std::int32_t c);
PixelExplanation ExplainGuoHall(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r, std::int32_t c);
// Frame K >= 1 before the last shows step k = K - 1; frame 0 and the last are
// explained at the pixel's own depth. `input` is the run's thresholded image.
PixelExplanation ExplainMorphological(const PixelGrid& frame, std::int64_t frameIndex, const PixelGrid& input,
                                      std::int32_t r, std::int32_t c);
PixelExplanation ExplainStentiford(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r,
                                   std::int32_t c);
// `input` is the run's thresholded image and `border` its border pixels
// (FindBorderPoints); the value and block come from `frame`.
PixelExplanation ExplainMedialAxis(const PixelGrid& frame, const PixelGrid& input, const BorderList& border,
                                   std::uint8_t metric, std::int32_t r, std::int32_t c);

// The distance the run measures at (r, c) of `input`; none for a pixel it
// never measures (background, or the outermost rows and columns).
std::optional<float> MeasuredDistance(const PixelGrid& input, const BorderList& border, std::uint8_t metric,
                                      std::int32_t r, std::int32_t c);

}  // namespace ostrelo
