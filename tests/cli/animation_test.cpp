// ostrelo-batch --animation: the GIF decoded with giflib shows, frame for
// frame, the images --frames writes for the same run; long runs keep the
// frames the sampling rule names; a failed export leaves no file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli_process.h"
#include "core/image_store.h"
#include "export/frame_sampling.h"
#include "gif_reading.h"
#include "run/run_rig.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& kRing = kRingPicture;

// The numbers in "key":[...] of a one-line JSON object.
std::vector<std::int64_t> JsonList(const std::string& line, const std::string& key) {
  // An absent key and an empty array both give an empty list. An element that does not start as a
  // number makes std::stoll throw, which fails the test.
  std::vector<std::int64_t> numbers;
  const std::size_t at = line.find("\"" + key + "\":[");
  if (at == std::string::npos) return numbers;
  // The key's two quotes, the colon and the bracket make the 4. For "k":[1,2] at position 0 the
  // list starts at 5, the bracket closes at 8, and the 3 characters between are "1,2".
  std::istringstream list(line.substr(at + key.size() + 4, line.find(']', at) - (at + key.size() + 4)));
  std::string number;
  while (std::getline(list, number, ',')) numbers.push_back(std::stoll(number));
  return numbers;
}

// Loads one --frames image by its number, counted from 1: index 7 is frame-000007.bmp.
ImageStore Frame(const fs::path& folder, std::int64_t index) {
  // Even the longest 64-bit number fits: 6 characters before it, 20 for the number, 4 after it and
  // the terminator make 31.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.bmp", static_cast<long long>(index));
  ImageStore frame;
  // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded and
  // the test goes on with the frame as it is.
  EXPECT_TRUE(LoadBmpFile(folder / name, frame)) << name;
  return frame;
}

// Tells the palettes of two stages apart by entry 100, at four bytes an entry: bytes 400 and 402
// both hold 100 when that entry is shown as grey.
bool IsGrey(const ImageStore& frame) { return frame.palette[4 * 100] == 100 && frame.palette[4 * 100 + 2] == 100; }

class Animation : public testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ostrelo-animation-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    streams_ = root_ / "streams";
    // This also creates root_, which has to exist before the picture is written into it.
    fs::create_directories(streams_);
    input_ = root_ / "in.bmp";
    // The rename gives the picture a fixed name, whatever WritePictureBmp called it.
    fs::rename(WritePictureBmp(kRing, root_), input_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The two file names go last, so an option left without its value at the end of args is followed
  // by the input path.
  Outcome Run(std::vector<std::string> args) {
    args.push_back(input_.string());
    args.push_back((root_ / "out.bmp").string());
    return RunBatch(args, streams_);
  }

  // The decoded frames against the --frames images `indices`.
  void ExpectFramesShowTheImages(const fs::path& gif, const fs::path& frames, const std::vector<std::int64_t>& indices) {
    // ReadAll returns a string and DecodeGif gets bytes, so the lambda converts between them.
    const auto decoded = DecodeGif([&] {
      const std::string bytes = ReadAll(gif);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }());
    // A failed assertion leaves this helper, not the calling test. It has to come before the first
    // use of decoded.
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->loopsForever);
    // Equal sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(decoded->frames.size(), indices.size());
    const std::size_t area = kRing.size() * kRing[0].size();
    for (std::size_t i = 0; i < indices.size(); ++i) {
      const ImageStore image = Frame(frames, indices[i]);
      // Colours are compared, not palette indices, so the GIF may order its colour table
      // differently from the BMP.
      EXPECT_EQ(decoded->frames[i].colours, ColoursOf(image.pixels.data(), image.palette, area))
          << "frame " << indices[i];
    }
  }

  fs::path root_, streams_, input_;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AnimationOfMethod : public Animation, public testing::WithParamInterface<const char*> {};

TEST_P(AnimationOfMethod, EveryFrameIsTheFramesImage) {
  const fs::path gif = root_ / "run.gif";
  const fs::path frames = root_ / "frames";
  const Outcome outcome = Run({"--method", GetParam(), "--stats", "--frames", frames.string(), "--animation", gif.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::int64_t frameCount = std::distance(fs::directory_iterator(frames), fs::directory_iterator());
  std::vector<std::int64_t> all(static_cast<std::size_t>(frameCount));
  // Frame numbers start at 1, so three files give the list 1, 2, 3. Without --max-frames, the
  // small ring is expected to lose no frame.
  for (std::int64_t i = 0; i < frameCount; ++i) all[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(JsonList(outcome.out, "animation_frames"), all);
  ExpectFramesShowTheImages(gif, frames, all);
}

INSTANTIATE_TEST_SUITE_P(Methods, AnimationOfMethod,
                         testing::Values("stentiford", "axis-cityblock", "axis-chessboard", "axis-euclidean",
                                         "zhang-suen"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so axis-cityblock becomes axis_cityblock.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The medial axis publishes once per object pixel: far more than 12 frames.
// The kept ones are the rule's, its stages read from the frames' palettes.
TEST_F(Animation, ALongRunKeepsTheSampledFramesAndItsStageBoundaries) {
  const fs::path gif = root_ / "run.gif";
  const fs::path frames = root_ / "frames";
  const Outcome outcome = Run({"--method", "axis-cityblock", "--stats", "--frames", frames.string(), "--animation",
                               gif.string(), "--max-frames", "12", "--fps", "25"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::int64_t frameCount = std::distance(fs::directory_iterator(frames), fs::directory_iterator());
  // With 12 frames or fewer the limit would drop nothing and the test would prove nothing.
  ASSERT_GT(frameCount, 12);
  std::vector<std::int64_t> stageStarts;
  for (std::int64_t i = 2; i <= frameCount; ++i) {
    // A stage starts at the frame whose palette differs from the one before it, hence the loop
    // from 2.
    if (IsGrey(Frame(frames, i)) != IsGrey(Frame(frames, i - 1))) stageStarts.push_back(i);
  }
  // The first image and the last each form a stage of their own, with the frames between them as
  // the long middle one.
  EXPECT_EQ(stageStarts, (std::vector<std::int64_t>{2, frameCount}));
  const std::vector<std::int64_t> kept = JsonList(outcome.out, "animation_frames");
  // The expected list comes from SampleFrames, fed with stages read from the files, so this checks
  // that the program applies that rule to the right boundaries.
  EXPECT_EQ(kept, SampleFrames(frameCount, stageStarts, 12));
  ExpectFramesShowTheImages(gif, frames, kept);
}

TEST_F(Animation, BadOptionsAreUsageErrors) {
  const std::string gif = (root_ / "run.gif").string();
  // The numeric cases include 0 and 51 for --fps and 1 for --max-frames. One case names the input
  // itself as the GIF, which is why its bytes are compared after the loop.
  const std::vector<std::vector<std::string>> kBad = {
      {"--animation", ""},
      {"--animation", gif, "--method", "none"},
      {"--animation", gif, "--fps", "0"},
      {"--animation", gif, "--fps", "51"},
      {"--animation", gif, "--fps", "ten"},
      {"--animation", gif, "--max-frames", "1"},
      {"--animation", gif, "--max-frames"},
      {"--animation", input_.string()},
      {"--animation", (root_ / "run.png").string()},  // not a GIF: refused before the run
  };
  const std::string original = ReadAll(input_);
  for (const auto& args : kBad) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_FALSE(fs::exists(gif));
  }
  EXPECT_EQ(ReadAll(input_), original);
}

// Both paths have a valid extension, so they fail with code 1, not with the 2 of a usage error.
// One lacks its parent folder; the other is itself a folder.
TEST_F(Animation, AnUnwritableFileFailsAndLeavesNothingBehind) {
  fs::create_directories(root_ / "folder.gif");
  for (const fs::path& gif : {root_ / "missing" / "run.gif", root_ / "folder.gif"}) {
    SCOPED_TRACE(gif);
    const Outcome outcome = Run({"--method", "zhang-suen", "--animation", gif.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err.rfind("ostrelo-batch: ", 0), 0u);
  }
  // A file moved onto an existing folder could end up inside it, so the folder must still be
  // empty.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "folder.gif")) names.insert(entry.path().filename().string());
  EXPECT_TRUE(names.empty());
  // Looks for a temporary file left beside the target.
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace ostrelo::test
