/*
 * Explains the fate of one skeleton pixel by looking through the pruning plan first, and analysing
 * the untouched skeleton only when the plan leaves that pixel alone. ExplainPruning starts from
 * DescribePixel, gathers the non-background cells into a PixelSet and searches the removals of
 * PlanPruning for the pixel. If none holds it, BranchThrough picks a branch out of
 * AnalyzeSkeleton, whose type, length and end nodes choose the verdict. Both routes report their
 * measurements through AddTests; a background or isolated pixel returns before reaching it.
 */
#include "algorithms/pruning_explanation.h"

#include <optional>
#include <vector>

#include "algorithms/skeleton_graph.h"
#include "algorithms/spur_pruning.h"
#include "core/translatable.h"

namespace ostrelo {
namespace {

const char kLengthTest[] = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "longitud de la rama (px)");
const char kSpurTest[] = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "va de un extremo a una unión");
const char kShorterTest[] = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "más corta que L");

bool Same(const GridCell& a, std::int32_t r, std::int32_t c) { return a.row == r && a.col == c; }

// The branch through (r, c): one it runs through, else one it ends at.
const Branch* BranchThrough(const SkeletonAnalysis& analysis, std::int32_t r, std::int32_t c) {
  // A junction pixel can end several paths, so an end match is only remembered, the first one
  // winning, while the search goes on for a branch the pixel lies inside. Null means no path holds
  // it.
  const Branch* atEnd = nullptr;
  for (const Branch& branch : analysis.branches) {
    for (std::size_t k = 0; k < branch.path.size(); ++k) {
      if (!Same(branch.path[k], r, c)) continue;
      // A cycle has no ends, so its first and last path cells count as cells it runs through.
      const bool end = branch.type != BranchType::Cycle && (k == 0 || k + 1 == branch.path.size());
      if (!end) return &branch;
      if (!atEnd) atEnd = &branch;
    }
  }
  return atEnd;
}

// The length row is a plain measurement and is passed as true; the other two rows pass exactly
// when their value is true.
void AddTests(PixelExplanation& explanation, const StepCount& length, bool spur, double limit) {
  const bool shorter = ShorterThan(length, limit);
  explanation.tests.push_back({kLengthTest, length.Pixels(), true});
  explanation.tests.push_back({kSpurTest, spur, spur});
  explanation.tests.push_back({kShorterTest, shorter, shorter});
}

}  // namespace

PixelExplanation ExplainPruning(const PixelGrid& frame, std::int32_t r, std::int32_t c, double limit) {
  PixelExplanation explanation = DescribePixel(frame, r, c);
  // Cells are read without bounds checks, so (r, c) has to lie inside the frame.
  if (frame[r][c] == PIXEL_BACKGROUND) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Fuera del esqueleto.");
    return explanation;
  }
  std::vector<GridCell> points;
  for (std::int32_t row = 0; row < frame.rows; ++row) {
    for (std::int32_t col = 0; col < frame.cols; ++col) {
      if (frame[row][col] != PIXEL_BACKGROUND) points.push_back({row, col});
    }
  }
  const PixelSet skeleton(frame.rows, frame.cols, std::move(points));
  // A spur is measured when its turn comes: it may have grown by then.
  for (const SpurRemoval& removal : PlanPruning(skeleton, limit)) {
    for (const GridCell& cell : removal.pixels) {
      if (!Same(cell, r, c)) continue;
      AddTests(explanation, removal.length, true, limit);
      explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "rama de %1 px < %2: se poda");
      explanation.verdictNumbers = {removal.length.Pixels(), limit};
      return explanation;
    }
  }
  // This analysis sees the skeleton before any removal, so a spur can measure under the limit here
  // although the plan kept it.
  const SkeletonAnalysis analysis = AnalyzeSkeleton(skeleton, nullptr);
  const Branch* branch = BranchThrough(analysis, r, c);
  if (!branch) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Píxel aislado: la poda no lo toca.");
    return explanation;
  }
  const bool spur = branch->type == BranchType::EndToJunction;
  AddTests(explanation, branch->length, spur, limit);
  // Decided before the branch type: a junction pixel can end several branches, and the tests just
  // added describe only the one BranchThrough chose.
  const bool junctionPixel =
      (Same(branch->first, r, c) && analysis.nodes[static_cast<std::size_t>(branch->firstNode)].kind == NodeKind::Junction) ||
      (Same(branch->second, r, c) && analysis.nodes[static_cast<std::size_t>(branch->secondNode)].kind == NodeKind::Junction);
  if (junctionPixel) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "Píxel de una unión: se queda.");
  } else if (spur && !ShorterThan(branch->length, limit)) {
    // With a limit of 10, a spur of 12 px lands here and the verdict's %1 and %2 become 12 and 10.
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "rama de %1 px ≥ %2: se queda");
    explanation.verdictNumbers = {branch->length.Pixels(), limit};
  } else if (spur) {
    explanation.verdictNumbers = {branch->length.Pixels(), limit};
    // Its junction lost other spurs first, so by its turn it had grown or met no junction.
    explanation.verdict = OSTRELO_TRANSLATABLE(
        "ostrelo::PixelExplanation",
        "rama de %1 px < %2, pero al podarse antes otras ramas de su unión crece o deja de acabar en una unión: se queda");
  } else if (branch->type == BranchType::EndToEnd) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "rama de extremo a extremo: la poda no la toca");
  } else if (branch->type == BranchType::JunctionToJunction) {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "rama de unión a unión: la poda no la toca");
  } else {
    explanation.verdict = OSTRELO_TRANSLATABLE("ostrelo::PixelExplanation", "ciclo: la poda no lo toca");
  }
  return explanation;
}

}  // namespace ostrelo
