// Pixel explanations: the thinning tests on the grid the next publish starts
// from, and the medial axis's measures on the run's input. See
// pixel_explanation.h for how frames follow one another.
#include "algorithms/pixel_explanation.h"

#include <algorithm>
#include <cstddef>

#include "algorithms/guo_hall.h"
#include "algorithms/morphological_skeleton.h"
#include "algorithms/nearest_border.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/translatable.h"

namespace ostrelo {
namespace {

// Verdicts with a name of their own are reached from more than one place or apply whatever the
// tests say. The edge verdict serves thinning and the medial axis, and the background verdict
// serves thinning and the morphological skeleton.
constexpr char kEdgeVerdict[] = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Borde de la imagen: nunca cambia.");
constexpr char kBackgroundVerdict[] = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Es fondo: no cambia.");
// Chosen in two ways: for a mark that the sweep has just removed from the start grid, and as the
// already-marked text of the two methods that sweep after each publish.
constexpr char kSweptVerdict[] =
    OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Marcado en este paso: se borra antes del siguiente.");
constexpr char kRedIsBackground[] = OSTRELO_TRANSLATABLE(
    "ostrelo::PixelExplanation", "los vecinos rojos cuentan como fondo: se borran antes de este paso");
constexpr char kRunEndsVerdict[] =
    OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "No hay paso siguiente: el algoritmo ha terminado.");

// True where all eight neighbours lie inside the grid. The neighbourhood tests read them without a
// bounds check, so this must be asked first. With 5 rows, r may be 1 to 3; a grid with fewer than
// 3 rows or columns has no interior.
bool IsInterior(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  return r >= 1 && r < grid.rows - 1 && c >= 1 && c < grid.cols - 1;
}

bool HasMarks(const PixelGrid& grid) {
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    if (std::find(grid[r], grid[r] + grid.cols, PIXEL_MARKED) != grid[r] + grid.cols) return true;
  }
  return false;
}

// Fills in what is shown at (r, c), which must lie inside the frame because its value is read
// unchecked. Tests and verdict stay empty for the caller.
PixelExplanation Describe(const PixelGrid& frame, std::int32_t r, std::int32_t c) {
  PixelExplanation explanation;
  explanation.row = r;
  explanation.col = c;
  explanation.value = frame[r][c];
  for (int i = 0; i < 9; ++i) {
    // Block index i becomes an offset from the centre: i = 5 gives row 5 / 3 - 1 = 0 and column 5
    // % 3 - 1 = 1, the cell to the right.
    const std::int32_t rr = r + i / 3 - 1;
    const std::int32_t cc = c + i % 3 - 1;
    // Cells beyond the image are skipped and stay empty, which keeps them distinct from
    // background. For r = 0, indices 0 to 2 would read row -1.
    if (rr >= 0 && rr < frame.rows && cc >= 0 && cc < frame.cols) {
      explanation.block[static_cast<std::size_t>(i)] = frame[rr][cc];
    }
  }
  return explanation;
}

// The grid the publish after the frame starts from.
GridPtr GridOfNextPass(const PixelGrid& frame, const ThinningPass& next) {
  // The sweep works on a copy, since the frame is still needed with its marks for the block and
  // the verdict.
  GridPtr grid = CreateGrid(frame.rows, frame.cols);
  if (!grid) return nullptr;
  CopyGrid(&frame, grid.get());
  // Without a sweep the marks stay in the copy, where the crossing number and the end-point test
  // count them as object.
  if (next.sweepFirst) SweepMarked(*grid);
  return grid;
}

// The verdict of a pixel the pass keeps: the first test that fails.
std::string KeptBy(const std::vector<PixelTest>& tests, const std::vector<std::string>& verdicts) {
  // Tests and verdicts are paired by index, so the two lists must have the same order and length.
  // When several tests fail, the earliest one names the reason.
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (!tests[i].holds) return verdicts[i];
  }
  // Reached when each listed test holds although the pass's own predicate did not mark the pixel.
  return OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva.");
}

// What every thinning explanation shares; `decide` fills the tests and says
// whether the pass marks the pixel on `start`, `keptVerdicts` one per test.
template <class Decide>
PixelExplanation ExplainThinning(const PixelGrid& frame, const ThinningPass& next, std::int32_t r, std::int32_t c,
                                 const char* alreadyMarked, Decide decide) {
  // Value and block come from the frame as shown, while the decisions below use the swept copy.
  // The two can differ at red cells.
  PixelExplanation explanation = Describe(frame, r, c);
  GridPtr start = GridOfNextPass(frame, next);
  // Without the copy the block and value are still returned, but there are no tests and markedNext
  // stays empty.
  if (!start) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Sin memoria para explicarlo.");
    return explanation;
  }
  const std::uint8_t startValue = (*start)[r][c];
  bool marks = false;
  // `decide` is not called for an edge pixel, because its tests read neighbours that would lie
  // outside the grid. The test list therefore stays empty there.
  if (!IsInterior(frame, r, c)) {
    explanation.verdict = kEdgeVerdict;
  } else {
    std::vector<std::string> keptVerdicts;
    // Called for every interior pixel, background and marked ones too, so that their tests are
    // listed even though the verdict below does not depend on them.
    marks = decide(*start, next.pass, explanation, keptVerdicts);
    // The block shows the frame, red marks included; the counts are taken
    // after the sweep, so a red neighbour there is already background.
    const auto ring = explanation.Neighbours();
    const bool redNeighbour = std::any_of(ring.begin(), ring.end(), [](const auto& v) { return v == PIXEL_MARKED; });
    // The note needs both conditions: when no sweep comes first, red neighbours count as object
    // and no correction is due.
    if (next.sweepFirst && redNeighbour) explanation.countNote = kRedIsBackground;
    // A mark still present in the start grid means that no sweep came between. This is asked
    // before `marks`, so a pixel marked in an earlier pass gets its own text and not that of a new
    // mark.
    if (startValue == PIXEL_MARKED) {
      explanation.verdict = alreadyMarked;
    } else if (startValue == PIXEL_BACKGROUND) {
      // Two kinds of pixel are background at the start: one that was red in the frame and has just
      // been swept, and one that was background already. The frame's value tells them apart.
      explanation.verdict = frame[r][c] == PIXEL_MARKED ? kSweptVerdict : kBackgroundVerdict;
    } else if (marks) {
      explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se marca en el paso siguiente.");
    } else {
      explanation.verdict = KeptBy(explanation.tests, keptVerdicts);
    }
  }
  // The end of the run replaces whatever verdict was chosen above, edge verdict included. The
  // tests stay listed, and markedNext is left empty because there is no next publish to speak of.
  if (next.runEnds) {
    explanation.verdict = kRunEndsVerdict;
  } else {
    // A mark carried over from an earlier pass is still red in the next publish, so it counts as
    // well as a new one.
    explanation.markedNext = startValue == PIXEL_MARKED || marks;
  }
  return explanation;
}

}  // namespace

std::array<std::optional<std::uint8_t>, 8> PixelExplanation::Neighbours() const {
  // Block indices in ring order: 1 is north, 2 north-east, 5 east, and so on round to 0,
  // north-west. Index 4, the centre, is left out.
  constexpr std::size_t kRingInBlock[8] = {1, 2, 5, 8, 7, 6, 3, 0};
  std::array<std::optional<std::uint8_t>, 8> ring{};
  for (std::size_t k = 0; k < 8; ++k) ring[k] = block[kRingInBlock[k]];
  return ring;
}

// Works out the pass from the frame number alone. With four passes and a sweep every four, frame 6
// gives pass 2 without a sweep, and frame 8 gives pass 0 after one. Both divisors must be above
// zero.
ThinningPass NextThinningPass(std::int64_t frameIndex, int passCount, int passesPerSweep, bool frameHasMarks) {
  ThinningPass next;
  next.pass = static_cast<int>(frameIndex % passCount);
  // Frame 0 has to be excluded by hand: 0 % passesPerSweep is 0, and an input without marks would
  // otherwise count as the end of the run.
  next.sweepFirst = frameIndex >= 1 && frameIndex % passesPerSweep == 0;
  // An unmarked frame ends the run just at a sweep. In the middle of a four-pass iteration a later
  // pass may still mark something.
  next.runEnds = next.sweepFirst && !frameHasMarks;
  return next;
}

PixelExplanation DescribePixel(const PixelGrid& frame, std::int32_t r, std::int32_t c) { return Describe(frame, r, c); }

PixelExplanation ExplainZhangSuen(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r, std::int32_t c) {
  // The frame is scanned for marks from frame 1 on; for frame 0 the answer would not be used.
  const ThinningPass next =
      NextThinningPass(frameIndex, /*passCount=*/2, /*passesPerSweep=*/1, frameIndex >= 1 && HasMarks(frame));
  return ExplainThinning(
      frame, next, r, c, kSweptVerdict,
      [](const PixelGrid& start, int passIndex, PixelExplanation& out, std::vector<std::string>& kept) {
        using detail::ZhangSuenPass;
        const ZhangSuenPass pass = passIndex == 0 ? ZhangSuenPass::NorthWest : ZhangSuenPass::SouthEast;
        const bool northWest = pass == ZhangSuenPass::NorthWest;
        // The lambda captures nothing, so it takes the position from the explanation that Describe
        // has already filled.
        const std::int32_t r = out.row;
        const std::int32_t c = out.col;
        const int nonBackground = CountNonBackground(start, r, c);
        const int crossings = CrossingNumber(start, r, c);
        const std::array<bool, 2> direction = detail::ZhangSuenDirectionConditions(pass, start, r, c);
        const bool object = start[r][c] == PIXEL_OBJECT;
        // Each entry holds a name, the value shown and whether it speaks for deletion. The entries
        // must stay in step with `kept` below, which has one text for each of the five.
        out.tests = {
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "es un píxel objeto"), object, object},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 1: vecinos que no son fondo, de 2 a 6"),
             std::int64_t{nonBackground}, detail::ZhangSuenCountHolds(nonBackground)},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 2: número de cruces igual a 1"),
             std::int64_t{crossings}, crossings == 1},
            {northWest ? OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 3 (noroeste): N, E u O es fondo")
                       : OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 3 (sureste): N, E o S es fondo"),
             direction[0], direction[0]},
            {northWest ? OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 4 (noroeste): N, S u O es fondo")
                       : OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "condición 4 (sureste): E, S u O es fondo"),
             direction[1], direction[1]},
        };
        kept = {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: no es un píxel objeto."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva por la condición 1."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva por la condición 2."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva por la condición 3."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva por la condición 4.")};
        // The run's predicate gives the decision; the list above merely explains it. Changing a
        // test here alters the explanation but not whether the pixel is reported as marked.
        return detail::ZhangSuenShouldDelete(pass, start, r, c);
      });
}

PixelExplanation ExplainStentiford(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r, std::int32_t c) {
  // Indexed by the pass number, as kStentifordTemplates is, so both tables must keep the same
  // order.
  static constexpr const char* kTemplateNames[4] = {
      OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "coincide con la plantilla de arriba"),
      OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "coincide con la plantilla de la izquierda"),
      OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "coincide con la plantilla de abajo"),
      OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "coincide con la plantilla de la derecha")};
  // Marks stay for four publishes. Frame 3 leads to template 3 with the earlier marks in place;
  // frame 4 leads to template 0 after a sweep.
  const ThinningPass next =
      NextThinningPass(frameIndex, /*passCount=*/4, /*passesPerSweep=*/4, frameIndex >= 1 && HasMarks(frame));
  return ExplainThinning(
      frame, next, r, c,
      OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Ya marcado: se borra al final de la iteración."),
      [](const PixelGrid& start, int pass, PixelExplanation& out, std::vector<std::string>& kept) {
        const Template& cells = kStentifordTemplates[pass];
        // Set here and not in the shared part, so an edge pixel, for which this lambda is not run,
        // has no pattern.
        out.pattern = cells;
        const std::int32_t r = out.row;
        const std::int32_t c = out.col;
        const bool matches = MatchTemplate(cells, start, r, c);
        const int crossings = CrossingNumber(start, r, c);
        // Negated so that `holds` means "may be marked", as in the other tests; KeptBy looks for
        // the first one that is false.
        const bool notEndPoint = !IsEndPoint(start, r, c);
        out.tests = {
            {kTemplateNames[pass], matches, matches},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "número de conectividad igual a 1"),
             std::int64_t{crossings}, crossings == 1},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "no es un punto final"), notEndPoint, notEndPoint},
        };
        kept = {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: no coincide con la plantilla."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: su número de conectividad no es 1."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: es un punto final.")};
        return detail::StentifordShouldMark(cells, start, r, c);
      });
}

namespace {

// Tells whether the subiteration would delete at least one pixel. The outermost rows and columns
// are left out because they lack neighbours, and the walk stops at the first hit.
bool AnyDeletable(detail::GuoHallSubiteration which, const PixelGrid& grid) {
  for (std::int32_t r = 1; r < grid.rows - 1; ++r) {
    for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
      if (detail::GuoHallShouldDelete(which, grid, r, c)) return true;
    }
  }
  return false;
}

}  // namespace

// A frame with no marks is the last when the subiteration after it deletes
// nothing either: the run decides that one at once and ends unshown.
PixelExplanation ExplainGuoHall(const PixelGrid& frame, std::int64_t frameIndex, std::int32_t r, std::int32_t c) {
  using detail::GuoHallSubiteration;
  // Passing true for the marks keeps NextThinningPass from ending the run; its rule is replaced by
  // the stricter one below.
  ThinningPass next = NextThinningPass(frameIndex, /*passCount=*/2, /*passesPerSweep=*/1, true);
  const auto which = [](int pass) { return pass == 0 ? GuoHallSubiteration::First : GuoHallSubiteration::Second; };
  // The conditions run from cheap to costly, so the grid-wide search is made just for unmarked
  // frames from 1 on. The frame can be searched directly, without a swept copy, since it then has
  // no marks to sweep.
  next.runEnds = frameIndex >= 1 && !HasMarks(frame) && !AnyDeletable(which(next.pass), frame);
  return ExplainThinning(
      frame, next, r, c, kSweptVerdict,
      [which](const PixelGrid& start, int passIndex, PixelExplanation& out, std::vector<std::string>& kept) {
        const GuoHallSubiteration subiteration = which(passIndex);
        const std::int32_t r = out.row;
        const std::int32_t c = out.col;
        const bool object = start[r][c] == PIXEL_OBJECT;
        const int connectivity = detail::GuoHallConnectivity(start, r, c);
        const int pairs = detail::GuoHallNeighbourPairs(start, r, c);
        const bool own = detail::GuoHallDirectionHolds(subiteration, start, r, c);
        out.tests = {
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "es un píxel objeto"), object, object},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "C(P) = 1"), std::int64_t{connectivity},
             connectivity == 1},
            {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "N(P) de 2 a 3"), std::int64_t{pairs},
             detail::GuoHallPairsHold(pairs)},
            {subiteration == GuoHallSubiteration::First
                 ? OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation",
                                        "subiteración 1: no (NE, N o no SE) y E a la vez")
                 : OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation",
                                        "subiteración 2: no (SO, S o no NO) y O a la vez"),
             own, own},
        };
        kept = {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: no es un píxel objeto."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: C(P) no es 1."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva: N(P) no está entre 2 y 3."),
                OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Se conserva por la prueba de su subiteración.")};
        // As in Zhang-Suen, the marking is decided by the run's own predicate, and the four tests
        // above give the reason.
        return detail::GuoHallShouldDelete(subiteration, start, r, c);
      });
}

namespace {

// A step frame holds the skeleton so far or the cells k adds; the input and
// the last frame hold only object and background.
bool IsStepFrame(const PixelGrid& frame) {
  for (std::int32_t r = 0; r < frame.rows; ++r) {
    for (std::int32_t c = 0; c < frame.cols; ++c) {
      if (frame[r][c] == MORPH_ADDED || frame[r][c] == MORPH_SKELETON_SO_FAR) return true;
    }
  }
  return false;
}

}  // namespace

// Erosion depths are taken from the input, while the frame gives the value, the block and whether
// a step is on show. This lets the same facts be stated for the input, a step and the final
// skeleton.
PixelExplanation ExplainMorphological(const PixelGrid& frame, std::int64_t frameIndex, const PixelGrid& input,
                                      std::int32_t r, std::int32_t c) {
  PixelExplanation explanation = Describe(frame, r, c);
  const std::int32_t depth = ErosionDepthAt(input, r, c);
  // A negative depth stands for a pixel that is in no erosion; it gets neither tests nor
  // morphology facts.
  if (depth < 0) {
    explanation.verdict = kBackgroundVerdict;
    return explanation;
  }
  // The deepest cell of its block decides whether the opening of E^k covers it.
  std::int32_t deepestAround = depth;
  // The centre is included, so the maximum is never below the pixel's own depth. At the image's
  // edge ErosionDepthAt is also asked about cells outside the image.
  for (std::int32_t rr = r - 1; rr <= r + 1; ++rr) {
    for (std::int32_t cc = c - 1; cc <= c + 1; ++cc) deepestAround = std::max(deepestAround, ErosionDepthAt(input, rr, cc));
  }
  // A pixel joins when no neighbour is deeper. With depth 2 and a neighbour of depth 3, the
  // opening at k = 2 covers it (3 >= 2 + 1); with 2 as the maximum it does not.
  const bool inSkeleton = deepestAround == depth;
  // The step shown, or else the cell's own depth: the step it leaves E^k at.
  const bool stepShown = frameIndex >= 1 && IsStepFrame(frame);
  // Frame 4, if it is a step frame, shows k = 3. For the input and the last frame k is the pixel's
  // depth, so the pixel is then in E^k by definition.
  const std::int64_t k = stepShown ? frameIndex - 1 : depth;
  const bool inEroded = depth >= k;
  // Opening erodes once more and then dilates, so a cell is covered if something in its 3x3 block
  // survives k + 1 erosions.
  const bool inOpening = deepestAround >= k + 1;
  explanation.morphology = MorphologyFacts{k, depth, inSkeleton ? std::optional<std::int64_t>(depth) : std::nullopt};
  // The first and last entries are plain facts and hold by default. For the opening, value and
  // `holds` are opposites: being covered speaks against joining the skeleton.
  explanation.tests = {
      {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "k (erosión del paso)"), k, true},
      {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "está en Eᵏ"), inEroded, inEroded},
      {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "está en la apertura de Eᵏ"), inOpening, !inOpening},
      {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "erosiones que resiste"), std::int64_t{depth}, true},
  };
  // Asked before k is compared, because it does not depend on the step: a neighbour deeper than
  // this pixel covers it at each k up to its depth.
  if (!inSkeleton) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation",
                                               "Fuera del esqueleto: la apertura de su Eᵏ lo cubre en cada k.");
  } else if (!stepShown || k == depth) {
    explanation.verdict =
        OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "En el esqueleto: está en Eᵏ y no en su apertura.");
  } else if (k > depth) {
    // The step is past the pixel's depth: one of depth 1 seen at k = 3 joined two steps earlier.
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Ya en el esqueleto, desde un k anterior.");
  } else {
    explanation.verdict =
        OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Aún en Eᵏ: entra en el esqueleto en un k posterior.");
  }
  return explanation;
}

std::optional<float> MeasuredDistance(const PixelGrid& input, const BorderList& border, std::uint8_t metric,
                                      std::int32_t r, std::int32_t c) {
  // The interior check comes first because it also guards the read of input[r][c].
  if (!IsInterior(input, r, c) || input[r][c] != PIXEL_OBJECT) return std::nullopt;
  return WalkBorder(input, r, c, border, metric).Nearest();
}

// Repeats the run's measurement for one pixel and its block, walking the border once for the pixel
// and again for each measurable cell of the block. Whether a pixel is measured depends on the
// input, not on the frame, whose values may already be results.
PixelExplanation ExplainMedialAxis(const PixelGrid& frame, const PixelGrid& input, const BorderList& border,
                                   std::uint8_t metric, std::int32_t r, std::int32_t c) {
  PixelExplanation explanation = Describe(frame, r, c);
  if (!IsInterior(input, r, c)) {
    explanation.verdict = kEdgeVerdict;
    return explanation;
  }
  if (input[r][c] != PIXEL_OBJECT) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation",
                                               "No se mide: no es un píxel objeto de la imagen umbralizada.");
    return explanation;
  }
  AxisFacts facts;
  // Besides distance and count, this walk collects the equidistant border pixels themselves into
  // facts.nearest.
  const NearestSoFar walk = WalkBorder(input, r, c, border, metric, &facts.nearest);
  facts.distance = walk.Nearest();
  // The stored form of the count is used, not the raw one, because JoinsSkeleton decides on it and
  // the test below shows it.
  const std::uint8_t storedCount = StoredNearestCount(walk.Count(), metric);

  // The 3x3 block as the distance stage leaves it for the test.
  ScaledDistanceRows map;
  map.cols = input.cols;
  // Room for three full rows, as wide as the input, although just the three columns around c
  // receive measured distances.
  map.cells.assign(3 * static_cast<std::size_t>(input.cols), 0);
  for (std::int32_t rr = r - 1; rr <= r + 1; ++rr) LoadScaledRow(map, input, rr);
  for (std::int32_t rr = r - 1; rr <= r + 1; ++rr) {
    for (std::int32_t cc = c - 1; cc <= c + 1; ++cc) {
      // Cells without a distance, such as background or the image's edge, keep what LoadScaledRow
      // put there.
      if (const std::optional<float> d = MeasuredDistance(input, border, metric, rr, cc)) {
        map.At(rr, cc) = ScaledDistance(*d);
      }
    }
  }
  facts.localMaximum = IsLocalMaximum(map, r, c);
  // Unlike the thinning tests, these two need not both hold: a pixel that is no local maximum can
  // still join through its count.
  facts.inSkeleton = JoinsSkeleton(facts.localMaximum, storedCount);

  explanation.tests = {
      {OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "máximo local de 10 × distancia truncada"),
       ScaledDistance(facts.distance), facts.localMaximum},
      {metric == METRIC_CHESSBOARD
           ? OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "más de un píxel de borde más cercano (cuenta entre 8)")
           : OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "más de un píxel de borde más cercano"),
       std::int64_t{storedCount}, storedCount > 1},
  };
  if (!facts.inSkeleton) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Fuera del esqueleto.");
  } else {
    // When both reasons apply, the local maximum is the one named.
    explanation.verdict =
        facts.localMaximum ? OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "En el esqueleto: es un máximo local.")
                           : OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation",
                                                  "En el esqueleto: varios píxeles de borde a la misma distancia.");
  }
  // Moved to spare a copy of the nearest list; `facts` must not be read after this.
  explanation.axis = std::move(facts);
  return explanation;
}

}  // namespace ostrelo
