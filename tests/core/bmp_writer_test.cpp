// MakeInfoHeader's depths and sizes, SaveBmpFile's exact layout, the round
// trip through LoadBmpFile, a second reader's opinion (Pillow), and the
// targets the writer must refuse.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "bmp_test_files.h"
#include "python_with_pillow.h"
#include "core/bmp_writer.h"
#include "core/image_store.h"

namespace ostrelo {
namespace {

using test::Bytes;
using test::PythonWithPillow;

// --- MakeInfoHeader -------------------------------------------------------

struct DepthCase {
  // The bit count passed to MakeInfoHeader; the three fields below are what must come back for it.
  std::uint16_t requested;
  std::uint16_t depth;
  std::size_t entries;
  std::size_t recordBytes;  // 40 + 4 x entries
};

// The rows sit on both sides of each step: 4 stays 4 but 5 becomes 8, 8 stays 8 but 9 becomes 16,
// and likewise at 16/17 and 24/25. Zero gives 4 rather than 1, and 65535 is capped at 32. Up to 16
// bits the table has 2^depth entries, so 5 gives 256 entries and 40 + 4 x 256 = 1064 bytes; above
// 16 bits there is no table.
constexpr DepthCase kDepthCases[] = {
    {0, 4, 16, 104},        {1, 1, 2, 48},       {2, 4, 16, 104},      {4, 4, 16, 104},
    {5, 8, 256, 1064},      {8, 8, 256, 1064},   {9, 16, 65536, 262184}, {16, 16, 65536, 262184},
    {17, 24, 0, 40},        {24, 24, 0, 40},     {25, 32, 0, 40},      {32, 32, 0, 40},
    {65535, 32, 0, 40},
};

TEST(MakeInfoHeaderTest, RoundsBitCountUpToASupportedDepth) {
  for (const DepthCase& row : kDepthCases) {
    SCOPED_TRACE(row.requested);
    const auto record = MakeInfoHeader(/*width=*/3, /*height=*/2, row.requested);
    // Fatal on purpose: the record is dereferenced on the next line, so a refusal has to end the
    // test here.
    ASSERT_TRUE(record);
    const BmpInfoHeader& header = record->header;
    EXPECT_EQ(header.biBitCount, row.depth);
    EXPECT_EQ(header.biClrUsed, row.entries);
    EXPECT_EQ(record->colourTableEntries, row.entries);
    // Ties the entry count to the byte size written out by hand in the table, so a wrong count in
    // either column shows up.
    EXPECT_EQ(40 + 4 * record->colourTableEntries, row.recordBytes);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrImportant, 0u);
  }
}

struct SizeCase {
  std::uint16_t bitCount;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t sizeImage;  // stride x height
};

// A row is rounded up to whole 4-byte words: 9 pixels of 4 bits are 36 bits, so two words or 8
// bytes, and two rows give 16. In the two wide cases the bit count is 3.2 billion, too much for a
// signed 32-bit integer, and 4.8 billion, too much for an unsigned one, while the resulting byte
// size still fits. A zero width or height is accepted and gives size 0.
constexpr SizeCase kSizeCases[] = {
    {1, 33, 1, 8},            // 33 bits -> 8 bytes
    {24, 3, 1, 12},           // 9 bytes -> 12
    {8, 3, 2, 8},             // stride 4
    {8, 4, 2, 8},             // no padding
    {8, 5, 3, 24},            // stride 8
    {4, 9, 2, 16},            // 36 bits -> 8 bytes
    {32, 100'000'000, 1, 400'000'000},  // 32 x width overflows 32 bits
    {24, 200'000'000, 1, 600'000'000},  // 24 x width overflows 32 bits
    {8, 0, 5, 0},
    {8, 5, 0, 0},
};

TEST(MakeInfoHeaderTest, SizeImageIsStrideTimesHeight) {
  for (const SizeCase& row : kSizeCases) {
    SCOPED_TRACE(testing::Message() << row.bitCount << " bits, " << row.width << " x " << row.height);
    const auto record = MakeInfoHeader(row.width, row.height, row.bitCount);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->header.biSizeImage, row.sizeImage);
  }
}

// The last case lies just past the limit: 65536 pixels of 8 bits need no padding, so 65536 such
// rows are exactly 2^32 bytes, one more than a 32-bit size field can hold.
TEST(MakeInfoHeaderTest, RefusesNegativeSizesAndFilesBeyond32BitSizes) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_FALSE(MakeInfoHeader(-1, 2, 8));
  EXPECT_FALSE(MakeInfoHeader(2, -1, 8));
  EXPECT_FALSE(MakeInfoHeader(kMax, 1, 32));    // one row of 8 GiB
  EXPECT_FALSE(MakeInfoHeader(65536, 65536, 8));  // 4 GiB of rows
}

// --- SaveBmpFile ----------------------------------------------------------

Palette CountingPalette() {
  Palette palette;
  // The product is cut to a byte, and as 7 is odd, 256 consecutive bytes are all different; the
  // pattern repeats after 64 entries. Entry 1 is 28, 35, 42, 49, so swapped channels or a reserved
  // byte forced to zero would be noticed.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
  return palette;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty directory
// of its own and leaves no files for the next.
class SaveBmpFileTest : public testing::Test {
 protected:
  test::ScratchDir scratch_;
  const Palette palette_ = CountingPalette();
};

TEST_F(SaveBmpFileTest, ThreeByTwoFileHasTheExactLayout) {
  const Bytes pixels = {1, 2, 3, 4, 5, 6};
  const auto path = scratch_ / "out.bmp";
  ASSERT_TRUE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, 8, path));
  const Bytes file = test::ReadBytes(path);
  // 14 bytes of file header, 40 of info header, 1024 of palette, and two rows of 3 pixels padded
  // to 4 bytes: 14 + 40 + 1024 + 8 = 1086. The pixels therefore start at 1078.
  ASSERT_EQ(file.size(), 1086u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(test::Get32(file, test::kAtFileSize), 1086u);
  EXPECT_EQ(test::Get32(file, 6), 0u);  // both reserved words
  EXPECT_EQ(test::Get32(file, test::kAtOffBits), 1078u);
  const std::pair<std::size_t, std::uint32_t> fields[] = {
      {test::kAtInfoSize, 40},   {test::kAtWidth, 3},        {test::kAtHeight, 2},
      {test::kAtCompression, 0}, {test::kAtSizeImage, 8},    {test::kAtXPels, 0},
      {test::kAtYPels, 0},       {test::kAtClrUsed, 256},    {test::kAtClrImportant, 0},
  };
  for (auto [at, value] : fields) EXPECT_EQ(test::Get32(file, at), value) << "at " << at;
  // Planes and bit count are 16-bit fields side by side, so Get32 would mix them; each is put
  // together from its own two bytes, low byte first.
  EXPECT_EQ(file[test::kAtPlanes] | file[test::kAtPlanes + 1] << 8, 1);
  EXPECT_EQ(file[test::kAtBitCount] | file[test::kAtBitCount + 1] << 8, 8);
  // The palette follows the two headers, at 14 + 40 = 54, and is compared over all 1024 bytes,
  // reserved ones included.
  EXPECT_TRUE(std::equal(palette_.begin(), palette_.end(), file.begin() + 54));
  // bottom row first, padding zero
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
}

// Every row width's padding, a height beyond what one writev takes, and a
// file written over one longer and one shorter than itself: the bytes are
// always the 1078 front bytes and the rows bottom-up with zero padding.
TEST_F(SaveBmpFileTest, EverySizeIsWrittenWholeOverAnyEarlierFile) {
  // The front of a one-pixel file serves as the template for all sizes; the four fields that
  // depend on the size are patched further down. The lambda uses EXPECT_TRUE because the ASSERT
  // macros need a function returning void.
  const Bytes front = [&] {
    const auto path = scratch_ / "front.bmp";
    const std::uint8_t onePixel = 0;
    EXPECT_TRUE(SaveBmpFile(&onePixel, palette_.data(), 1, 1, 8, path));
    const Bytes file = test::ReadBytes(path);
    return Bytes(file.begin(), file.begin() + 1078);
  }();
  struct Size {
    int width;
    int height;
  };
  // Widths 1 to 5 need 3, 2, 1, 0 and 3 bytes of padding. The sizes with a zero side must give a
  // file of the 1078 front bytes alone.
  for (const Size size : {Size{1, 3}, Size{2, 2}, Size{3, 1}, Size{4, 5}, Size{5, 2}, Size{7, 0}, Size{0, 4},
                          Size{3, 2500}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    Bytes pixels(static_cast<std::size_t>(size.width) * size.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13 + 1);
    // Rounds up to a multiple of 4: width 5 gives 8 / 4 * 4 = 8, width 4 stays 4, and width 0
    // stays 0.
    const std::size_t stride = (static_cast<std::size_t>(size.width) + 3) / 4 * 4;
    Bytes expected = front;
    for (int row = size.height - 1; row >= 0; --row) {
      const auto begin = pixels.begin() + static_cast<std::ptrdiff_t>(row) * size.width;
      expected.insert(expected.end(), begin, begin + size.width);
      // Growing the vector by stride - width appends that many zeros, three for width 5.
      expected.resize(expected.size() + stride - static_cast<std::size_t>(size.width), 0);
    }
    // Both sizes are taken only once all rows are in place. For 3 x 2500 they are 1078 + 2500 x 4
    // = 11078 and 10000.
    const auto fileSize = static_cast<std::uint32_t>(expected.size());
    const auto sizeImage = static_cast<std::uint32_t>(expected.size() - 1078);
    for (const auto& [at, value] : {std::pair{test::kAtFileSize, fileSize}, std::pair{test::kAtSizeImage, sizeImage},
                                    std::pair{test::kAtWidth, static_cast<std::uint32_t>(size.width)},
                                    std::pair{test::kAtHeight, static_cast<std::uint32_t>(size.height)}}) {
      // Least significant byte first: 11078 is 0x2B46 and is stored as 46 2B 00 00.
      for (int byte = 0; byte < 4; ++byte) expected[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
    }

    // Zero stands for no earlier file. The path is removed before each round, so what lies there
    // is just what this round put there.
    for (const std::size_t earlier : {std::size_t{0}, expected.size() + 4000, expected.size() / 2}) {
      const auto path = scratch_ / "sized.bmp";
      std::filesystem::remove(path);
      if (earlier > 0) test::WriteBytes(path, Bytes(earlier, 0xEE));
      // An empty vector may return a null data pointer, and SaveBmpFile refuses null pixels, so an
      // image without pixels passes some other valid pointer.
      ASSERT_TRUE(SaveBmpFile(pixels.empty() ? front.data() : pixels.data(), palette_.data(), size.width,
                              size.height, 8, path));
      EXPECT_EQ(test::ReadBytes(path), expected) << "over a file of " << earlier << " bytes";
    }
  }
}

TEST_F(SaveBmpFileTest, LoadBmpFileReadsBackTheSamePixelsAndPalette) {
  for (auto [width, height] :
       {std::pair{1, 1}, {3, 2}, {4, 4}, {5, 3}, {7, 1}, {1, 7}, {0, 0}, {0, 3}, {3, 0}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const Bytes pixels = test::Flatten(test::IndexRows(width, height));
    const std::uint8_t noPixel = 0;
    const std::uint8_t* data = pixels.empty() ? &noPixel : pixels.data();
    const auto path = scratch_ / "round.bmp";
    ASSERT_TRUE(SaveBmpFile(data, palette_.data(), width, height, 8, path));
    // A new store for each size, so pixels or a palette left from the previous round cannot make a
    // failed load look right.
    ImageStore store;
    ASSERT_TRUE(LoadBmpFile(path, store));
    EXPECT_EQ(store.Width(), width);
    EXPECT_EQ(store.Height(), height);
    EXPECT_EQ(store.pixels, pixels);
    EXPECT_EQ(store.palette, palette_);
  }
}

TEST_F(SaveBmpFileTest, PillowReadsTheSameImage) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "no python3 with PIL";
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  const Bytes pixels = test::Flatten(test::IndexRows(kWidth, kHeight));
  const auto image = scratch_ / "pillow.bmp";
  ASSERT_TRUE(SaveBmpFile(pixels.data(), palette_.data(), kWidth, kHeight, 8, image));

  // Pillow prints each pixel as red, green, blue in hex, one image row a line.
  const auto script = scratch_ / "read.py";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before Python opens it.
  std::ofstream(script) << "import sys\n"
                           "from PIL import Image\n"
                           "im = Image.open(sys.argv[1])\n"
                           "print(im.format, im.mode, *im.size)\n"
                           "rgb = im.convert('RGB')\n"
                           "for y in range(im.size[1]):\n"
                           "    print(' '.join('%02x%02x%02x' % rgb.getpixel((x, y))"
                           " for x in range(im.size[0])))\n";
  const auto output = scratch_ / "pillow.txt";
  // The single quotes keep a path with spaces together as one argument; the output goes to a file
  // because std::system returns only a status.
  const std::string command =
      python + " '" + script.string() + "' '" + image.string() + "' > '" + output.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::ostringstream expected;
  expected << "BMP P " << kWidth << ' ' << kHeight << '\n';
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Entries are stored blue, green, red, reserved, hence the indices 2, 1, 0 below. The first
      // pixel has index 1, whose entry starts 28, 35, 42, so Pillow must print 2a231c.
      const std::uint8_t* entry = &palette_[4u * pixels[static_cast<std::size_t>(y * kWidth + x)]];
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", entry[2], entry[1], entry[0]);
      expected << (x ? " " : "") << hex;
    }
    expected << '\n';
  }
  const Bytes printed = test::ReadBytes(output);
  EXPECT_EQ(std::string(printed.begin(), printed.end()), expected.str());
}

TEST_F(SaveBmpFileTest, RefusesAbsentBuffersAndDepthsOtherThanEight) {
  const Bytes pixels(6, 1);
  const auto path = scratch_ / "never.bmp";
  EXPECT_FALSE(SaveBmpFile(nullptr, palette_.data(), 3, 2, 8, path));
  EXPECT_FALSE(SaveBmpFile(pixels.data(), nullptr, 3, 2, 8, path));
  EXPECT_FALSE(SaveBmpFile(pixels.data(), palette_.data(), -3, 2, 8, path));
  // MakeInfoHeader accepts all of these depths, rounding 0 up to 4, so the refusal has to come
  // from the saving side.
  for (std::uint16_t bitCount : {0, 1, 4, 16, 24, 32}) {
    EXPECT_FALSE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, bitCount, path)) << bitCount;
  }
  // One check at the end covers all the calls above, since they share the path: no refusal may
  // leave even an empty file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A link at the path is replaced by the file, never written through; a
// folder or a missing folder is a failure that leaves nothing behind.
TEST_F(SaveBmpFileTest, NeverWritesThroughALinkOrIntoAFolder) {
  const auto target = scratch_ / "target.txt";
  test::WriteBytes(target, {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(target, scratch_ / "link.bmp");
  std::filesystem::create_directory(scratch_ / "folder.bmp");
  const Bytes pixels(6, 1);
  EXPECT_TRUE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, 8, scratch_ / "link.bmp"));
  // symlink_status looks at the path itself; plain status would follow a surviving link and report
  // its target as a regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch_ / "link.bmp")));
  EXPECT_EQ(std::filesystem::file_size(scratch_ / "link.bmp"), 1086u);
  for (const char* name : {"folder.bmp", "missing/out.bmp"}) {
    EXPECT_FALSE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, 8, scratch_ / name)) << name;
  }
  // The four bytes must be unchanged, which shows that the save through link.bmp did not reach the
  // file it pointed to.
  EXPECT_EQ(test::ReadBytes(target), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_ / "folder.bmp"));
  // target.txt, link.bmp and folder.bmp: no partial file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()), {}), 3);
}

TEST_F(SaveBmpFileTest, AShortWriteIsAFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Bytes pixels(6, 1);
  // On Linux, /dev/full opens normally but fails each write with "no space left", so the error
  // arises in the writing and not in the opening. WriteBmp is called directly because it takes an
  // open descriptor.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_FALSE(WriteBmp(full, pixels.data(), palette_.data(), 3, 2, 8));
  ::close(full);
}

TEST_F(SaveBmpFileTest, CreatesOwnerOnlyAndTruncatesALongerFile) {
  const auto path = scratch_ / "out.bmp";
  const Bytes pixels(6, 1);
  ASSERT_TRUE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, 8, path));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // 5000 bytes are more than the 1086 of the new file, so a tail left from the old content would
  // show in the size.
  test::WriteBytes(path, Bytes(5000, 0x77));
  ASSERT_TRUE(SaveBmpFile(pixels.data(), palette_.data(), 3, 2, 8, path));
  EXPECT_EQ(std::filesystem::file_size(path), 1086u);
}

}  // namespace
}  // namespace ostrelo
