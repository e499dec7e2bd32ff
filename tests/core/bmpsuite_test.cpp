// LoadBmpFile over a public BMP test suite: every file is either read as a
// plain reading of its bytes gives it, or refused with the store untouched,
// and none makes the reader ask for more memory than the file could fill.
#include <gtest/gtest.h>

#include "allocation_probe.h"
#include "bmp_test_files.h"
#include "core/image_store.h"

namespace ostrelo {
namespace {

using test::Bytes;
using Bgr = std::array<std::uint8_t, 3>;

const std::filesystem::path kSuite = OSTRELO_BMPSUITE_DIR;

// The image as its bytes say, read the plain way: pixel (r, c) at
// bfOffBits + (height - 1 - r) x stride + c; colour i at 14 + biSize + 4i for
// the first biClrUsed entries (0 or more than 256 meaning 256), black beyond.
struct PlainReading {
  std::int32_t width = 0;
  std::int32_t height = 0;
  Bytes pixels;
  Palette palette{};
};

PlainReading ReadPlainly(const Bytes& file) {
  PlainReading image;
  image.width = static_cast<std::int32_t>(test::Get32(file, test::kAtWidth));
  image.height = static_cast<std::int32_t>(test::Get32(file, test::kAtHeight));
  const std::size_t offBits = test::Get32(file, test::kAtOffBits);
  const std::size_t table = 14 + test::Get32(file, test::kAtInfoSize);
  const std::uint32_t clrUsed = test::Get32(file, test::kAtClrUsed);
  const std::size_t entries = clrUsed == 0 || clrUsed > 256 ? 256 : clrUsed;
  for (std::size_t i = 0; i < 4 * entries; ++i) image.palette[i] = file.at(table + i);
  const std::size_t stride = (static_cast<std::size_t>(image.width) + 3) / 4 * 4;
  for (std::int32_t r = 0; r < image.height; ++r) {
    for (std::int32_t c = 0; c < image.width; ++c) {
      image.pixels.push_back(file.at(offBits + static_cast<std::size_t>(image.height - 1 - r) * stride +
                                     static_cast<std::size_t>(c)));
    }
  }
  return image;
}

Bgr ColourAt(const ImageStore& store, std::int32_t row, std::int32_t col) {
  const std::size_t index = store.pixels.at(static_cast<std::size_t>(row * store.Width() + col));
  return {store.palette[4 * index], store.palette[4 * index + 1], store.palette[4 * index + 2]};
}

// The suite ships with the tests; without it every test here fails.
class BmpSuiteTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(std::filesystem::is_directory(kSuite / "g")) << "no BMP suite at " << kSuite; }
};

// Colours checked by hand against the bytes, and against Pillow.
struct ReadableFile {
  const char* name;
  std::int32_t width, height;
  Bgr topLeft, topRight, bottomLeft;
};

constexpr Bgr kRed{0, 0, 255}, kBlack{0, 0, 0}, kLilac{204, 170, 153};

constexpr ReadableFile kReadableFiles[] = {
    {"g/pal8.bmp", 127, 64, kRed, kLilac, kBlack},
    {"g/pal8-0.bmp", 127, 64, kRed, kLilac, kBlack},         // biClrUsed 0: full table
    {"g/pal8nonsquare.bmp", 127, 32, kRed, kLilac, kBlack},
    {"g/pal8v4.bmp", 127, 64, kRed, kLilac, kBlack},         // 108-byte header
    {"g/pal8v5.bmp", 127, 64, kRed, kLilac, kBlack},         // 124-byte header
    {"g/pal8w124.bmp", 124, 61, kRed, {153, 128, 153}, {0, 0, 51}},
    {"g/pal8w125.bmp", 125, 62, kRed, {204, 170, 204}, kBlack},
    {"g/pal8w126.bmp", 126, 63, kRed, {153, 128, 153}, kBlack},
    {"q/pal8offs.bmp", 127, 64, kRed, kLilac, kBlack},       // gap before the pixels
    {"q/pal8oversizepal.bmp", 127, 64, kRed, kLilac, kBlack},  // biClrUsed 300
    {"q/pal8os2v2.bmp", 127, 64, kRed, kLilac, kBlack},      // 64-byte header
    {"b/pal8badindex.bmp", 127, 64, kRed, kBlack, kBlack},   // index 196 past 101 entries
    {"b/badpalettesize.bmp", 127, 64, kRed, kLilac, kBlack},  // huge biClrUsed read as 256
};

constexpr const char* kRefusedFiles[] = {
    "g/pal8os2.bmp",        // 12-byte header
    "q/pal8os2sp.bmp",
    "q/pal8os2v2-16.bmp",   // 16-byte header
    "g/pal8topdown.bmp",    // negative height
    "g/pal8rle.bmp",        // compressed
    "q/pal8rletrns.bmp",
    "b/rletopdown.bmp",
    "b/badrle.bmp",
    "g/pal1.bmp",
    "g/pal4.bmp",
    "g/rgb24.bmp",
    "b/reallybig.bmp",      // 24 bits, 3000000 x 2000000
    "b/badbitcount.bmp",
    "b/badwidth.bmp",
    "b/shortfile.bmp",
};

TEST_F(BmpSuiteTest, ReadableFilesShowTheirColours) {
  for (const ReadableFile& file : kReadableFiles) {
    SCOPED_TRACE(file.name);
    ImageStore store;
    ASSERT_TRUE(LoadBmpFile(kSuite / file.name, store));
    ASSERT_EQ(store.Width(), file.width);
    ASSERT_EQ(store.Height(), file.height);
    EXPECT_EQ(ColourAt(store, 0, 0), file.topLeft);
    EXPECT_EQ(ColourAt(store, 0, file.width - 1), file.topRight);
    EXPECT_EQ(ColourAt(store, file.height - 1, 0), file.bottomLeft);
  }
}

TEST_F(BmpSuiteTest, FilesOutsideTheRulesAreRefused) {
  for (const char* name : kRefusedFiles) {
    ASSERT_TRUE(std::filesystem::is_regular_file(kSuite / name)) << name;  // refused for being absent proves nothing
    ImageStore store;
    EXPECT_FALSE(LoadBmpFile(kSuite / name, store)) << name;
  }
}

TEST_F(BmpSuiteTest, EveryFileIsReadAsItsBytesSayOrRefusedCleanly) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSuite)) {
    if (entry.path().extension() != ".bmp") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    const Bytes bytes = test::ReadBytes(entry.path());
    Palette untouched;
    untouched.fill(0x5A);
    ImageStore store;
    store.palette = untouched;
    test::ResetLargestAllocation();
    const bool loaded = LoadBmpFile(entry.path(), store);
    EXPECT_LE(test::LargestAllocation(), bytes.size() + (64u << 10));
    if (!loaded) {
      EXPECT_FALSE(store.HasImage());
      EXPECT_TRUE(store.pixels.empty());
      EXPECT_EQ(store.palette, untouched);
      continue;
    }
    const PlainReading plain = ReadPlainly(bytes);
    EXPECT_EQ(store.Width(), plain.width);
    EXPECT_EQ(store.Height(), plain.height);
    EXPECT_EQ(store.pixels, plain.pixels);
    EXPECT_EQ(store.palette, plain.palette);
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace ostrelo
