// Why a pixel stays or goes when a skeleton is pruned: each kind of pixel
// gets its verdict with the numbers it names, and on random skeletons a
// pixel is said to go exactly when the plain pruning of the definitions
// takes it away.
#include "algorithms/pruning_explanation.h"

#include <gtest/gtest.h>

#include <random>

#include "algorithms/explanation_json.h"
#include "algorithms/skeleton_oracle.h"

namespace ostrelo::test {
namespace {

// '#' object, 'm' marked, '.' background.
GridPtr FrameOf(const Drawing& s) {
  GridPtr grid = CreateGrid(static_cast<std::int32_t>(s.size()), static_cast<std::int32_t>(s[0].size()));
  for (std::size_t r = 0; r < s.size(); ++r) {
    for (std::size_t c = 0; c < s[r].size(); ++c) {
      (*grid)[static_cast<std::int32_t>(r)][static_cast<std::int32_t>(c)] =
          s[r][c] == '#' ? PIXEL_OBJECT : s[r][c] == 'm' ? PIXEL_MARKED : PIXEL_BACKGROUND;
    }
  }
  return grid;
}

// A line with a spur of 2 px below its middle; each arm of the line is 5 px.
const Drawing kTee = {
    "...........",
    "...........",
    "###########",
    ".....#.....",
    ".....#.....",
};

struct VerdictCase {
  const char* what;
  Drawing drawing;
  int row;
  int col;
  double limit;
  std::string verdict;
  std::vector<double> numbers;
};

TEST(PruningExplanation, EachKindOfPixelHasItsVerdict) {
  const std::vector<VerdictCase> cases = {
      {"spur shorter than L", kTee, 4, 5, 5, "rama de %1 px < %2: se poda", {2, 5}},
      {"its pixel next to the junction", kTee, 3, 5, 5, "rama de %1 px < %2: se poda", {2, 5}},
      {"spur as long as L", kTee, 2, 1, 5, "rama de %1 px ≥ %2: se queda", {5, 5}},
      {"the junction pixel", kTee, 2, 5, 5, "Píxel de una unión: se queda.", {}},
      {"background", kTee, 0, 0, 5, "Fuera del esqueleto.", {}},
      {"a marked spur is still skeleton", {"#######", "...m...", "...m..."}, 2, 3, 3, "rama de %1 px < %2: se poda", {2, 3}},
      {"end to end", {".....", "#####", "....."}, 1, 2, 50, "rama de extremo a extremo: la poda no la toca", {}},
      {"junction to junction",
       {"#.....#", "#.....#", "#######", "#.....#", "#.....#"}, 2, 3, 50, "rama de unión a unión: la poda no la toca", {}},
      {"cycle", {"....", ".##.", ".##.", "...."}, 1, 1, 50, "ciclo: la poda no lo toca", {}},
      {"isolated", {"...", ".#.", "..."}, 1, 1, 50, "Píxel aislado: la poda no lo toca.", {}},
      // The 2-px spur goes first; its junction is then no junction, and the
      // 3-px arm is part of an end-to-end branch when its turn would come.
      {"a spur left without its junction",
       {"....................", "####################", "...#................", "...#................"}, 1, 1, 4,
       "rama de %1 px < %2, pero al podarse antes otras ramas de su unión crece o deja de acabar en una unión: se queda",
       {3, 4}},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.what);
    const GridPtr frame = FrameOf(c.drawing);
    const PixelExplanation explanation = ExplainPruning(*frame, c.row, c.col, c.limit);
    EXPECT_EQ(explanation.verdict, c.verdict);
    EXPECT_EQ(explanation.verdictNumbers, c.numbers);
    EXPECT_EQ(explanation.value, (*frame)[c.row][c.col]);
    if (c.verdict.find("%1") != std::string::npos) {
      ASSERT_EQ(explanation.tests.size(), 3u);
      EXPECT_EQ(std::get<double>(explanation.tests[0].value), c.numbers[0]);
    }
  }
}

TEST(PruningExplanation, TheVerdictWritesItsNumbersInTheReadersLanguage) {
  // A spur of one straight and one diagonal step: 1 + √2 px.
  const Drawing s = {
      "...........",
      "###########",
      ".....#.....",
      "......#....",
  };
  const GridPtr frame = FrameOf(s);
  const PixelExplanation explanation = ExplainPruning(*frame, 3, 6, 5);
  const std::string spanish = ExplanationJson(explanation, 7, MethodKind::Thinning);
  EXPECT_NE(spanish.find("\"verdict\":\"rama de 2,41 px < 5: se poda\""), std::string::npos) << spanish;
  const auto english = [](const std::string& text) -> std::string {
    if (text == ",") return ".";
    if (text == "rama de %1 px < %2: se poda") return "branch of %1 px < %2: pruned";
    return text;
  };
  const std::string translated = ExplanationJson(explanation, 7, MethodKind::Thinning, english);
  EXPECT_NE(translated.find("\"verdict\":\"branch of 2.41 px < 5: pruned\""), std::string::npos) << translated;
}

// Every pixel of random skeletons: "se poda" exactly for the pixels the
// definitions' own pruning removes.
TEST(PruningExplanation, APixelGoesExactlyWhenThePlainPruningRemovesIt) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 40; ++round) {
    Drawing s(9, std::string(12, '.'));
    for (std::string& row : s) {
      for (char& ch : row) ch = random() % 100 < 35 ? '#' : '.';
    }
    const double limit = 1.0 + static_cast<double>(random() % 8);
    SCOPED_TRACE(::testing::PrintToString(s) + " L=" + std::to_string(limit));
    Drawing plain = s;
    std::set<std::pair<int, int>> gone;
    for (const auto& removal : PlainSkeleton::Prune(plain, limit)) gone.insert(removal.begin(), removal.end());
    const GridPtr frame = FrameOf(s);
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 12; ++c) {
        if (s[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '#') continue;
        const PixelExplanation explanation = ExplainPruning(*frame, r, c, limit);
        EXPECT_EQ(explanation.verdict == "rama de %1 px < %2: se poda", gone.count({r, c}) > 0) << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace ostrelo::test
