// ostrelo-batch --explain: the pixel's frame is the one the run showed, its
// explanation the algorithms' own, and bad requests exit 2 with a reason.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "algorithms/pixel_explanation.h"
#include "algorithms/spur_pruning.h"
#include "core/image_store.h"
#include "cli_process.h"
#include "pruning_pictures.h"
#include "run/run_rig.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// Ten columns by seven rows: the out-of-range requests further down quote this size, and the
// pixels asked about, column 2 of row 1 on the edge and column 4 of row 3 inside, must both stay
// '#'.
const std::vector<std::string> kBlob = {
    "..........",
    "..#####...",
    ".#######..",
    ".########.",
    "..######..",
    "...###....",
    "..........",
};

// The text after "key": up to the matching end of a string, list or number.
std::string JsonField(const std::string& json, const std::string& key) {
  // The quotes and colon make the label match a whole key, not part of a longer one. The first
  // match in the text wins, so a key that also occurs in nested objects must come first at the
  // level the test means.
  const std::string label = "\"" + key + "\":";
  const std::size_t at = json.find(label);
  // An absent key gives an empty string, which the tests use to check that a field was left out.
  if (at == std::string::npos) return {};
  const std::size_t start = at + label.size();
  std::size_t end = start;
  if (json[start] == '"') {
    // Both quotes stay in the result, so expected strings are compared with quotes around them.
    end = json.find('"', start + 1) + 1;
  } else if (json[start] == '[') {
    // Counts brackets so that a nested list is taken whole: for [[2,1],[3,1]] the depth goes 1, 2,
    // 1, 2, 1, 0. The test comes after the step because the depth is still 0 before the first
    // bracket.
    int depth = 0;
    do {
      depth += json[end] == '[' ? 1 : json[end] == ']' ? -1 : 0;
      ++end;
    } while (depth > 0);
  } else {
    end = json.find_first_of(",}", start);
  }
  return json.substr(start, end - start);
}

// Writes the neighbours as the JSON list is expected to show them, a missing one as null, for
// example [1,null,0]. A size above 1 means a value already follows the bracket, so a comma is due.
std::string Ring(const PixelExplanation& explanation) {
  std::string ring = "[";
  for (const auto& value : explanation.Neighbours()) {
    ring += (ring.size() > 1 ? "," : "") + (value ? std::to_string(*value) : std::string("null"));
  }
  return ring + "]";
}

// Gives each test its own folder holding the blob as a BMP, the output path and the caught
// streams. The process id and the serial number keep tests apart whether they run in one process
// or in several.
class Explain : public testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ostrelo-explain-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(root_);
    input_ = WritePictureBmp(kBlob, root_);
    output_ = root_ / "out.bmp";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Leaves --lang out, so messages come in the default language.
  Outcome Run(const std::string& method, const std::string& request) {
    return RunBatch({"--method", method, "--explain", request, input_.string(), output_.string()}, root_);
  }

  fs::path root_, input_, output_;
};

// The name goes to the command line, the number to the in-process reference; both must mean the
// same method.
struct MethodCase {
  const char* name;
  int method;
};

constexpr MethodCase kMethods[] = {
    {"stentiford", METHOD_STENTIFORD},         {"zhang-suen", METHOD_ZHANG_SUEN},
    {"axis-cityblock", METHOD_AXIS_CITYBLOCK}, {"axis-chessboard", METHOD_AXIS_CHESSBOARD},
    {"axis-euclidean", METHOD_AXIS_EUCLIDEAN},
};

// Takes only the parameter interface, because Explain already derives from testing::Test.
class ExplainMethod : public Explain, public testing::WithParamInterface<MethodCase> {};

// Frames 0, 1, one in the middle, the last by number and the last by default,
// at an edge pixel of the blob and one inside it.
TEST_P(ExplainMethod, ExplainsThePixelOfTheFrameTheRunShowed) {
  const MethodCase& method = GetParam();
  // The same method run inside the test process supplies the expected frames. The input is put
  // before its publishes as frame 0, so with 5 publishes the frames are 0 to 5 and the last index
  // equals the number of publishes.
  const Reference reference = RunReference(method.method, kBlob);
  const auto last = static_cast<std::int64_t>(reference.publishes.size());
  // Keeps frames 0, 1 and last distinct and within the list. With exactly 3 the middle one, 3 / 2
  // = 1, repeats frame 1.
  ASSERT_GE(last, 3);
  std::vector<std::vector<std::uint8_t>> frames = {Bytes(*Grid(kBlob))};
  frames.insert(frames.end(), reference.publishes.begin(), reference.publishes.end());
  const GridPtr input = Grid(kBlob);
  // Border points come from the input, not from the frame being explained, and so serve every
  // frame.
  const BorderList border = *FindBorderPoints(*input);
  // The empty optional leaves the frame number out of the request, which must then mean the last
  // frame.
  for (const std::optional<std::int64_t> k : {std::optional<std::int64_t>(0), std::optional<std::int64_t>(1),
                                              std::optional<std::int64_t>(last / 2),
                                              std::optional<std::int64_t>(last), std::optional<std::int64_t>()}) {
    for (const auto& [x, y] : {std::pair{2, 1}, std::pair{4, 3}}) {
      const std::string request =
          std::to_string(x) + "," + std::to_string(y) + (k ? "," + std::to_string(*k) : std::string());
      SCOPED_TRACE(request);
      const Outcome outcome = Run(method.name, request);
      ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
      const std::int64_t index = k.value_or(last);
      GridPtr frame = CreateGrid(input->rows, input->cols);
      GridFromBuffer(frame.get(), frames[static_cast<std::size_t>(index)].data());
      // Requests give column then row, while these functions take row then column. The last branch
      // serves the three axis methods and passes their constant less one, so it depends on how the
      // METHOD_ constants are numbered.
      const PixelExplanation expected =
          method.method == METHOD_STENTIFORD   ? ExplainStentiford(*frame, index, y, x)
          : method.method == METHOD_ZHANG_SUEN ? ExplainZhangSuen(*frame, index, y, x)
                                               : ExplainMedialAxis(*frame, *input, border,
                                                                   static_cast<std::uint8_t>(method.method - 1), y, x);
      const std::string& json = outcome.out;
      // The first newline is also the last character, so the answer is a single line.
      EXPECT_EQ(json.find('\n'), json.size() - 1);
      EXPECT_EQ(JsonField(json, "x"), std::to_string(x));
      EXPECT_EQ(JsonField(json, "y"), std::to_string(y));
      EXPECT_EQ(JsonField(json, "frame"), std::to_string(index));
      EXPECT_EQ(JsonField(json, "value"), std::to_string(expected.value));
      EXPECT_EQ(JsonField(json, "neighbours"), Ring(expected));
      EXPECT_EQ(JsonField(json, "verdict"), "\"" + expected.verdict + "\"");
      // Stops here if the list is empty, since its first element is read next.
      ASSERT_FALSE(expected.tests.empty());
      EXPECT_NE(json.find("{\"name\":\"" + expected.tests[0].name + "\",\"value\":"), std::string::npos);
      if (expected.axis) {
        EXPECT_EQ(JsonField(json, "count"), std::to_string(expected.axis->nearest.size()));
        EXPECT_EQ(JsonField(json, "local_maximum"), expected.axis->localMaximum ? "true" : "false");
        // The distance has been through decimal text, so it is compared with a float tolerance.
        EXPECT_FLOAT_EQ(std::stof(JsonField(json, "distance")), expected.axis->distance);
        const BorderPoint& first = expected.axis->nearest.front();
        // A search from the end limited to position 0 is a prefix test: a first point at column 2,
        // row 1 must open the list as [[2,1].
        EXPECT_EQ(JsonField(json, "nearest").rfind("[[" + std::to_string(first.col) + "," +
                                                   std::to_string(first.row) + "]", 0),
                  0u);
      } else {
        EXPECT_EQ(JsonField(json, "distance"), "");
      }
    }
  }
}

// Test names may not contain hyphens, so zhang-suen becomes zhang_suen.
INSTANTIATE_TEST_SUITE_P(Methods, ExplainMethod, testing::ValuesIn(kMethods), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

TEST_F(Explain, BadRequestsExitTwoAndSayWhy) {
  // Malformed requests come first: too few or too many numbers, a letter, a sign, an empty part.
  // Then column 10 and row 7, each one past the end of the 10 x 7 blob, and a frame number beyond
  // the run.
  const std::pair<std::string, std::string> kCases[] = {
      {"4", "--explain toma X,Y"},        {"1,2,3,4", "--explain toma X,Y"},
      {"a,2", "--explain toma X,Y"},      {"-1,2", "--explain toma X,Y"},
      {"1,,2", "--explain toma X,Y"},     {"10,3", "queda fuera de la imagen de 10 x 7"},
      {"3,7", "queda fuera de la imagen de 10 x 7"}, {"3,3,100000", "va más allá de la última de la ejecución"},
  };
  for (const auto& [request, reason] : kCases) {
    SCOPED_TRACE(request);
    const Outcome outcome = Run("zhang-suen", request);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_FALSE(fs::exists(output_));
  }
  // The pixel is valid here, so the missing method is the only reason to refuse.
  const Outcome none = Run("none", "1,1");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("--explain necesita un método"), std::string::npos);
}

// Collects, row by row, each pixel that is not background, to give the planner the skeleton the
// run wrote to disk.
PixelSet SkeletonOfFrame(const fs::path& file) {
  ImageStore frame;
  EXPECT_TRUE(LoadBmpFile(file, frame));
  std::vector<GridCell> cells;
  for (std::int32_t r = 0; r < frame.Height(); ++r) {
    for (std::int32_t c = 0; c < frame.Width(); ++c) {
      if (frame.pixels[static_cast<std::size_t>(r * frame.Width() + c)] != PIXEL_BACKGROUND) cells.push_back({r, c});
    }
  }
  return PixelSet(frame.Height(), frame.Width(), std::move(cells));
}

// As the verdict writes a length: whole, or to two decimals with `mark`.
std::string Length(double pixels, const char* mark) {
  // A length of 3 gives "3", while 3.414 gives "3,41" with a comma as mark.
  if (pixels == std::floor(pixels)) return std::to_string(static_cast<long long>(pixels));
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", pixels);
  std::string result = text;
  result.replace(result.find('.'), 1, mark);
  return result;
}

// Plans the pruning again from the frame where the run began it, then checks the verdicts against
// that plan.
TEST_F(Explain, PruningStepsExplainTheSpurThatGoesAndWhatStays) {
  const fs::path ring = WritePictureBmp(kRingWithSpurs, root_);
  const fs::path frames = root_ / "frames";
  const Outcome run = RunBatch({"--method", "zhang-suen", "--prune", "5", "--stats", "--frames", frames.string(),
                                ring.string(), output_.string()},
                               root_);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A missing field reads as 0, so a run without pruning statistics fails the check on pruned
  // branches.
  const auto number = [&run](const std::string& key) { return std::strtoll(JsonField(run.out, key).c_str(), nullptr, 10); };
  const long long publishes = number("publishes");
  const long long pruned = number("pruned_branches");
  ASSERT_GE(pruned, 1);
  // The method's last frame, where the pruning begins.
  const long long last = publishes - pruned - 1;
  // With 12 publishes and 2 pruned branches the frame is 9, read from frame-000009.bmp; frames 10
  // and 11 are the pruning's.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.bmp", last);
  const PixelSet skeleton = SkeletonOfFrame(frames / name);
  // The limit must equal the --prune value given to the run, or the plan and the reported count
  // would differ.
  const std::vector<SpurRemoval> removals = PlanPruning(skeleton, 5.0);
  ASSERT_EQ(static_cast<long long>(removals.size()), pruned);

  // Repeats the run with a request for one cell and returns the quoted verdict. An empty frame
  // asks about the final result, after pruning.
  const auto explain = [&](const GridCell& cell, const std::string& frame, const std::string& language) {
    std::string request = std::to_string(cell.col) + "," + std::to_string(cell.row);
    if (!frame.empty()) request += "," + frame;
    const Outcome outcome = RunBatch({"--method", "zhang-suen", "--prune", "5", "--lang", language, "--explain", request,
                                      ring.string(), (root_ / "explained.bmp").string()},
                                     root_);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return JsonField(outcome.out, "verdict");
  };
  // Each spur is asked about in the frame before any pruning, where all of them are still present.
  for (const SpurRemoval& removal : removals) {
    const GridCell end = removal.pixels.front();
    SCOPED_TRACE(std::to_string(end.col) + "," + std::to_string(end.row));
    EXPECT_EQ(explain(end, std::to_string(last), "es"),
              "\"rama de " + Length(removal.length.Pixels(), ",") + " px < 5: se poda\"");
    EXPECT_EQ(explain(end, std::to_string(last), "en"),
              "\"branch of " + Length(removal.length.Pixels(), ".") + " px < 5: pruned\"");
  }
  // The pruned result is the ring alone, which no pruning touches.
  const PixelSet left = PixelsLeft(skeleton, removals);
  // Point(0) is read next, so something must be left.
  ASSERT_GT(left.Size(), 0);
  EXPECT_EQ(explain(left.Point(0), "", "es"), "\"ciclo: la poda no lo toca\"");
  // Background is no skeleton.
  EXPECT_EQ(explain({0, 0}, std::to_string(last), "es"), "\"Fuera del esqueleto.\"");
}

}  // namespace
}  // namespace ostrelo::test
