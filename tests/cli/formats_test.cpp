// ostrelo-batch on one picture stored in several formats: the 8-bit BMP goes
// through the BMP reader with its own palette, the others through Qt's readers
// as grey levels, and every method at every threshold writes the same result.
//
// The pictures are written by Pillow, so neither of Ostrelo's readers checks
// files its own side wrote. The grey picture's 8-bit BMP has the grey ramp as
// its palette, so every format carries the same information; the two-colour
// one has two colours that are not grey, so the grey formula is what makes
// the other formats agree with the 8-bit BMP's palette.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "cli_process.h"
#include "python_with_pillow.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// Levels: w 255, . 230, o 90, + 180, # 0.
const char kGreyPicture[] = R"(
wwwwwwwwwwwwwwwwwwwwwwww
w......................w
w.####.....oooooo......w
w.####.....oooooo..++..w
w.####.....oo..oo..++..w
w.####.....oooooo..++..w
w.####.....oooooo..++..w
w.########.........++..w
w.########..+++++++++..w
w.########..+++++++++..w
w...........+++++++++..w
w..ooooooooooooo.......w
w..ooooooooooooo...##..w
w..ooooooooooooo...##..w
w......................w
wwwwwwwwwwwwwwwwwwwwwwww
)";

// # dark blue (blue 128: grey 32), . yellow (red and green 255: grey 191).
const char kTwoColourPicture[] = R"(
......................
..########............
..########.....####...
..##....##.....####...
..##....##..#########.
..########..#########.
..########.....####...
...............####...
.....##############...
.....##############...
......................
)";

// Writes each picture in every format named in it. The 1-bit BMP is written
// black and white and then given the picture's two colours, as Pillow writes
// 1-bit files only in black and white.
const char kWriterScript[] = R"(
import sys
from PIL import Image

folder, grey_rows, two_rows = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()

def picture(mode, rows, value):
    im = Image.new(mode, (len(rows[0]), len(rows)))
    im.putdata([value[ch] for row in rows for ch in row])
    return im

grey = picture("L", grey_rows, {"w": 255, ".": 230, "o": 90, "+": 180, "#": 0})
grey.save(folder + "/grey-8bit.bmp")
grey.convert("RGB").save(folder + "/grey-24bit.bmp")
grey.save(folder + "/grey.png")
grey.save(folder + "/grey.gif")

two = picture("P", two_rows, {".": 0, "#": 1})
two.putpalette([255, 255, 0, 0, 0, 128])
two.save(folder + "/two-8bit.bmp")
two.convert("RGB").save(folder + "/two-24bit.bmp")
two.convert("RGB").save(folder + "/two.png")
two.save(folder + "/two.gif")
picture("1", two_rows, {".": 1, "#": 0}).save(folder + "/two-1bit.bmp")
with open(folder + "/two-1bit.bmp", "r+b") as f:
    f.seek(54)
    f.write(bytes([128, 0, 0, 0, 0, 255, 255, 0]))  # entry 0 dark blue, entry 1 yellow
)";

struct StoredPicture {
  const char* name;
  std::vector<const char*> files;  // the first is the 8-bit BMP the others must match
};

const StoredPicture kGrey = {"grey", {"grey-8bit.bmp", "grey-24bit.bmp", "grey.png", "grey.gif"}};
const StoredPicture kTwoColour = {"two_colour",
                                  {"two-8bit.bmp", "two-24bit.bmp", "two.png", "two.gif", "two-1bit.bmp"}};

// One test per picture and threshold, so that they can run side by side.
struct FormatCase {
  const StoredPicture* picture;
  int threshold;
};

const FormatCase kCases[] = {
    {&kGrey, 1},         {&kGrey, 91},         {&kGrey, 200}, {&kGrey, -200},
    {&kTwoColour, 33},   {&kTwoColour, 191},   {&kTwoColour, -100},
};

std::string CaseName(const testing::TestParamInfo<FormatCase>& info) {
  const int threshold = info.param.threshold;
  return std::string(info.param.picture->name) + (threshold < 0 ? "_minus" : "_") + std::to_string(std::abs(threshold));
}

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.picture->name << " at " << c.threshold; }

// The depth a BMP file's header gives, to be sure each file is what its name says.
int BmpDepth(const fs::path& file) {
  const std::string bytes = ReadAll(file);
  return bytes.size() < 30 ? -1 : static_cast<std::uint8_t>(bytes[28]) | static_cast<std::uint8_t>(bytes[29]) << 8;
}

const char* const kMethods[] = {"none",           "stentiford",     "axis-cityblock",
                                "axis-chessboard", "axis-euclidean", "zhang-suen"};

class SamePictureInEveryFormat : public testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ostrelo-formats-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(folder_ / "streams");
    const std::string python = PythonWithPillow();
    ASSERT_FALSE(python.empty()) << "the pictures are written with Pillow (python3-pil)";
    const fs::path script = folder_ / "write_pictures.py";
    WriteText(script, kWriterScript);
    const std::string command = python + " " + script.string() + " " + folder_.string() + " '" +
                                kGreyPicture + "' '" + kTwoColourPicture + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::pair<const char*, int> kDepths[] = {
        {"grey-8bit.bmp", 8}, {"grey-24bit.bmp", 24}, {"two-8bit.bmp", 8}, {"two-24bit.bmp", 24}, {"two-1bit.bmp", 1}};
    for (const auto& [name, depth] : kDepths) ASSERT_EQ(BmpDepth(folder_ / name), depth) << name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The result file's bytes, or an empty string with the failure recorded.
  std::string Result(const char* method, int threshold, const char* input) {
    const fs::path output = folder_ / "out.bmp";
    fs::remove(output);
    const Outcome outcome = RunBatch({"--method", method, "--threshold", std::to_string(threshold),
                                      (folder_ / input).string(), output.string()},
                                     folder_ / "streams");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return ReadAll(output);
  }

  fs::path folder_;
};

TEST_P(SamePictureInEveryFormat, GivesTheSameResultForEveryMethod) {
  const StoredPicture& picture = *GetParam().picture;
  const int threshold = GetParam().threshold;
  std::set<std::string> differentResults;
  for (const char* method : kMethods) {
    SCOPED_TRACE(method);
    const std::string expected = Result(method, threshold, picture.files.front());
    ASSERT_FALSE(expected.empty());
    differentResults.insert(expected);
    for (std::size_t i = 1; i < picture.files.size(); ++i) {
      EXPECT_TRUE(Result(method, threshold, picture.files[i]) == expected) << picture.files[i];
    }
  }
  // A threshold that leaves nothing to thin would make the methods agree trivially.
  EXPECT_GT(differentResults.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SamePictureInEveryFormat, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace ostrelo::test
