// ostrelo-batch --overlay and --compare: the overlay's pixels follow its
// rule, and each tile of the sheet is the image its method's own run ends with.
#include <unistd.h>

#include <QImage>
#include <gtest/gtest.h>

#include "cli_process.h"
#include "core/bmp_writer.h"
#include "core/image_store.h"
#include "export/skeleton_overlay.h"
#include "imageio/compare_sheet.h"
#include "run/method_comparison.h"
#include "run/run_control.h"

namespace ostrelo::test {
namespace {

namespace fs = std::filesystem;

// '#' palette entry 0, a dark red; '.' entry 1, a pale blue.
const std::vector<std::string> kShape = {
    "................",
    "..############..",
    ".##############.",
    ".#####....#####.",
    ".#####....#####.",
    ".##############.",
    "...##########...",
    "................",
};
// The bytes stand in the order blue, green, red, reserved. The luminance counts green twice and
// drops the fraction: 250 / 4 = 62.5 becomes 62. The threshold of 100 that Run passes lies between
// the two colours.
constexpr std::uint8_t kDarkRed[4] = {10, 20, 200, 0};     // luminance (10 + 40 + 200) / 4 = 62
constexpr std::uint8_t kPaleBlue[4] = {240, 220, 200, 0};  // luminance (240 + 440 + 200) / 4 = 220

// Only the first row is measured, so the rows of kShape must all have the same length.
std::int32_t Width() { return static_cast<std::int32_t>(kShape[0].size()); }
std::int32_t Height() { return static_cast<std::int32_t>(kShape.size()); }

// Reads the number behind the first "key": in the line, without parsing the JSON around it. A
// missing key gives nullopt, which compares unequal to any number.
std::optional<double> JsonNumber(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nullopt;
  // Steps over the key, its two quotes and the colon: for "steps" that is 5 + 3 = 8 characters.
  return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

class BatchPictures : public testing::Test {
 protected:
  void SetUp() override {
    // Counts the fixtures made in this process, so each test gets a folder of its own; the process
    // id separates parallel processes.
    static int serial = 0;
    root_ = fs::temp_directory_path() / ("ostrelo-pictures-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(serial++));
    fs::create_directories(root_ / "streams");
    input_ = root_ / "in.bmp";
    Palette palette{};
    // A palette entry takes four bytes, so entry 0 fills bytes 0 to 3 and entry 1 bytes 4 to 7.
    // The rest stay zero.
    std::copy(kDarkRed, kDarkRed + 4, palette.begin());
    std::copy(kPaleBlue, kPaleBlue + 4, palette.begin() + 4);
    std::vector<std::uint8_t> pixels;
    for (const std::string& row : kShape) {
      for (const char ch : row) pixels.push_back(ch == '#' ? 0 : 1);
    }
    // A fatal failure in SetUp keeps the test body from running without its input picture.
    ASSERT_TRUE(SaveBmpFile(pixels.data(), palette.data(), Width(), Height(), 8, input_));
  }
  void TearDown() override { fs::remove_all(root_); }

  Outcome Run(std::vector<std::string> args, const fs::path& output) {
    // The threshold and both paths go behind the caller's options, so every run in these tests
    // sees the same picture cut at the same level.
    args.insert(args.end(), {"--threshold", "100", input_.string(), output.string()});
    return RunBatch(args, root_ / "streams");
  }

  // The final image of `method`'s own run.
  std::vector<std::uint8_t> OwnResult(const char* method) {
    const fs::path output = root_ / (std::string(method) + ".bmp");
    // EXPECT rather than ASSERT, since googletest's fatal checks need a function that returns
    // void.
    EXPECT_EQ(Run({"--method", method}, output).exitCode, 0);
    ImageStore result;
    EXPECT_TRUE(LoadBmpFile(output, result));
    return result.pixels;
  }

  fs::path root_, input_;
};

TEST_F(BatchPictures, OverlayIsRedOnTheObjectAndThePalePictureElsewhere) {
  for (const char* method : {"zhang-suen", "axis-euclidean", "none"}) {
    SCOPED_TRACE(method);
    const fs::path overlay = root_ / "overlay.png";
    // Each method runs twice, here with the overlay and in OwnResult without it, so the overlay is
    // judged against an independent result.
    ASSERT_EQ(Run({"--method", method, "--overlay", overlay.string()}, root_ / "out.bmp").exitCode, 0);
    const std::vector<std::uint8_t> current = OwnResult(method);
    QImage written(QString::fromStdString(overlay.string()));
    // A QImage that failed to load is 0 x 0, so this also stops the test before any pixel is read.
    ASSERT_EQ(written.size(), QSize(Width(), Height()));
    written = written.convertToFormat(QImage::Format_RGB32);
    for (std::int32_t r = 0; r < Height(); ++r) {
      for (std::int32_t c = 0; c < Width(); ++c) {
        const bool object = current[static_cast<std::size_t>(r * Width() + c)] == PIXEL_OBJECT;
        // The grey comes from the input picture, not from the result: a '#' pixel that the method
        // took away must show PaleGrey(62), not the background's PaleGrey(220).
        const int pale = PaleGrey(kShape[r][c] == '#' ? 62 : 220);
        const QRgb expected = object ? qRgb(255, 0, 0) : qRgb(pale, pale, pale);
        EXPECT_EQ(written.pixel(c, r), expected) << r << "," << c;
      }
    }
  }
}

TEST_F(BatchPictures, SheetTilesAreEachMethodsOwnResult) {
  const fs::path sheet = root_ / "sheet.png";
  // The run's own method is "none", while the sheet still has to show every entry of Methods().
  const Outcome outcome = Run({"--method", "none", "--stats", "--compare", sheet.string()}, root_ / "out.bmp");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  std::vector<std::string> lines;
  // Cuts the output at each newline; text after the last newline would be dropped, so the count
  // below relies on every line being ended.
  for (std::size_t at = 0, end; (end = outcome.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(outcome.out.substr(at, end - at));
  }
  // Must hold before the loop, which indexes the lines by method number.
  ASSERT_EQ(lines.size(), Methods().size() + 1);  // one per method, then the run's own

  const QImage written = QImage(QString::fromStdString(sheet.string())).convertToFormat(QImage::Format_RGB32);
  const SheetLayout layout = LayOutSheet(Width(), Height(), static_cast<int>(Methods().size()));
  ASSERT_EQ(written.size(), layout.sheetSize);
  for (int method = 0; method < static_cast<int>(Methods().size()); ++method) {
    const char* name = Methods()[static_cast<std::size_t>(method)].batchName;
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> own = OwnResult(name);
    const std::string& line = lines[static_cast<std::size_t>(method)];
    EXPECT_NE(line.find("\"method\":\"" + std::string(name) + "\""), std::string::npos) << line;
    EXPECT_EQ(JsonNumber(line, "object_after"), std::count(own.begin(), own.end(), PIXEL_OBJECT));
    // A fresh run of the one method gives the number to compare: the sheet's line calls it
    // "steps", the single run "publishes".
    const Outcome single = Run({"--method", name, "--stats"}, root_ / "single.bmp");
    EXPECT_EQ(JsonNumber(line, "steps"), JsonNumber(single.out, "publishes"));

    const QImage tile = TileImage(own, Width(), Height(), layout);
    // Cuts the method's image out of the sheet and compares it pixel for pixel with one drawn from
    // its own result. QImage equality also looks at the format, so the sheet was converted first.
    EXPECT_EQ(written.copy(QRect(layout.ImageOrigin(method), layout.imageSize)), tile);
  }
}

TEST_F(BatchPictures, NamesThatAreNotPngAreUsageErrors) {
  // The names have a wrong ending, no ending, and nothing before the ending. In the last case Run
  // puts --threshold right behind --overlay, where the file name should be.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--overlay", (root_ / "o.bmp").string()},
           {"--compare", (root_ / "sheet").string()},
           {"--compare", ".png"},
           {"--overlay"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(Run(args, root_ / "out.bmp").exitCode, 2);
  }
}

}  // namespace
}  // namespace ostrelo::test
