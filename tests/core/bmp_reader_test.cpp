// LoadBmpFile: files that load and what they load as, every refusal with the
// store left as it was, and no allocation that a short file cannot back.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "allocation_probe.h"
#include "bmp_test_files.h"
#include "core/image_store.h"

namespace ostrelo {
namespace {

using test::BmpFile;
using test::Bytes;

// A loaded image that every failed load must leave in place.
ImageStore SentinelStore() {
  ImageStore store;
  // The 2 x 1 size agrees with the two pixels below, so the store is a consistent image. Header,
  // pixels and palette all hold recognisable values, and a refused load that changed one of them
  // shows up against a second SentinelStore().
  store.header = BmpInfoHeader{.biSize = 40, .biWidth = 2, .biHeight = 1, .biBitCount = 8};
  store.pixels = {7, 9};
  store.palette.fill(0x5A);
  return store;
}

// Compares the parts of two stores that the tests rely on; of the header that is the size fields
// only. Pixels and palette are compared even when neither store has an image.
void ExpectSameStore(const ImageStore& actual, const ImageStore& expected) {
  // Fatal, because the header may be read only when both stores have one. It leaves this helper,
  // not the calling test.
  ASSERT_EQ(actual.HasImage(), expected.HasImage());
  if (expected.HasImage()) {
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.header->biSize, expected.header->biSize);
  }
  EXPECT_EQ(actual.pixels, expected.pixels);
  EXPECT_EQ(actual.palette, expected.palette);
}

class BmpReaderTest : public testing::Test {
 protected:
  // Writes `bytes` and loads them into `store`.
  bool Load(const Bytes& bytes, ImageStore& store) {
    // The name is the same for each call, so a second Load in one test overwrites the first file.
    const auto path = scratch_ / "image.bmp";
    test::WriteBytes(path, bytes);
    return LoadBmpFile(path, store);
  }

  test::ScratchDir scratch_;
};

// --- Files that load -------------------------------------------------------

struct GoodFile {
  const char* name;
  // A plain function pointer, so the table can be constexpr and only lambdas without captures fit.
  // Each test builds its own file from it.
  BmpFile (*make)();
  std::size_t paletteEntries;  // colour-table entries expected from the file
};

// Sets the number of colours in the file and the header's count of them separately, so the two can
// disagree: 256 colours with a count of 0 must still load as a full table. With 300 of both, only
// the first 256 are expected.
BmpFile WithColours(BmpFile file, std::size_t colours, std::uint32_t clrUsed) {
  file.colours = test::DistinctColours(colours);
  file.clrUsed = clrUsed;
  return file;
}

constexpr GoodFile kGoodFiles[] = {
    // width 3: one padding byte per row; stored row 0 is image row 1
    {"WidthThreeIsPadded", [] { return test::SimpleFile(3, 2); }, 256},
    {"WidthFourIsNotPadded", [] { return test::SimpleFile(4, 3); }, 256},
    {"WidthEightIsNotPadded", [] { return test::SimpleFile(8, 1); }, 256},
    // 16 entries: 16..255 black; pixel indices up to 31 reach past the table
    {"SixteenColoursShortFile",
     [] {
       BmpFile file = WithColours(test::SimpleFile(5, 3), 16, 16);
       file.rows = test::IndexRows(5, 3, 32);
       return file;
     },
     16},
    {"ClrUsedZeroMeansFullTable", [] { return WithColours(test::SimpleFile(3, 3), 256, 0); }, 256},
    {"ClrUsedAbove256ReadsFullTable", [] { return WithColours(test::SimpleFile(3, 3), 300, 300); }, 256},
    // the table sits behind the larger header: at 14 + 108 and 14 + 124
    {"InfoHeaderOf108Bytes",
     [] {
       BmpFile file = test::SimpleFile(5, 2);
       file.infoSize = 108;
       return file;
     },
     256},
    {"InfoHeaderOf124BytesSixteenColours",
     [] {
       BmpFile file = WithColours(test::SimpleFile(6, 2), 16, 16);
       file.infoSize = 124;
       file.rows = test::IndexRows(6, 2, 16);
       return file;
     },
     16},
    {"PixelsStartAtOffBitsAfterAGap",
     [] {
       BmpFile file = test::SimpleFile(2, 2);
       // The table ends at 14 + 40 + 1024 = 1078, so the pixels start at 1078 + 37 = 1115. A
       // reader that simply went on after the table would take gap bytes for pixels.
       file.gapBeforePixels = 37;
       return file;
     },
     256},
};

// googletest finds this by argument-dependent lookup and names the case in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const GoodFile& file, std::ostream* out) { *out << file.name; }

// Adds the table parameter to the shared fixture, so the parameterised tests can use Load and the
// scratch folder.
class GoodFileTest : public BmpReaderTest, public testing::WithParamInterface<GoodFile> {};

TEST_P(GoodFileTest, LoadsPixelsTopDownAndTheFilesColourTable) {
  const BmpFile file = GetParam().make();
  // Starting from a filled store shows that a load replaces what was there and leaves none of it
  // behind.
  ImageStore store = SentinelStore();
  ASSERT_TRUE(Load(test::Encode(file), store));
  ASSERT_TRUE(store.HasImage());
  EXPECT_EQ(store.Width(), file.width);
  EXPECT_EQ(store.Height(), file.height);
  EXPECT_EQ(store.header->biSize, file.infoSize);
  EXPECT_EQ(store.header->biClrUsed, file.clrUsed);
  EXPECT_EQ(store.pixels, test::Flatten(file.rows));
  // Entries beyond the file's own table must be black: with 16 entries, 16 to 255 are checked as
  // well.
  EXPECT_EQ(store.palette, test::PaletteOf(file.colours, GetParam().paletteEntries));
}

// Both ways in must agree on every good file. The stores start empty, so each load has to fill its
// own.
TEST_P(GoodFileTest, ParsesFromMemoryAsFromTheFile) {
  const Bytes bytes = test::Encode(GetParam().make());
  ImageStore fromFile, fromMemory;
  ASSERT_TRUE(Load(bytes, fromFile));
  ASSERT_TRUE(ParseBmp(bytes, fromMemory));
  ExpectSameStore(fromMemory, fromFile);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodFileTest, testing::ValuesIn(kGoodFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpReaderTest, EveryRowPaddingIsSkipped) {
  // Widths 1 to 9 need 3, 2, 1, 0, 3, 2, 1, 0 and 3 padding bytes, so every remainder by four
  // occurs at least twice. With three rows, a wrong skip shifts the rows read later.
  for (std::int32_t width = 1; width <= 9; ++width) {
    SCOPED_TRACE(width);
    const BmpFile file = test::SimpleFile(width, 3);
    ImageStore store;
    ASSERT_TRUE(Load(test::Encode(file), store));
    EXPECT_EQ(store.pixels, test::Flatten(file.rows));
  }
}

TEST_F(BmpReaderTest, ThreeByTwoStoredRowsAreSwapped) {
  BmpFile file = test::SimpleFile(3, 2);
  file.rows = {{1, 2, 3}, {4, 5, 6}};
  // The encoded bytes are checked before they are loaded, so the expected swap rests on the file's
  // real row order and not on the helper alone.
  const Bytes bytes = test::Encode(file);
  // stored bottom-up: 4 5 6 pad, 1 2 3 pad
  ASSERT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{4, 5, 6, 0xEE, 1, 2, 3, 0xEE}));
  ImageStore store;
  ASSERT_TRUE(Load(bytes, store));
  EXPECT_EQ(store.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(BmpReaderTest, FieldsTheReaderIgnoresMayHoldAnything) {
  Bytes bytes = test::Encode(test::SimpleFile(3, 2));
  for (std::size_t at : {test::kAtFileSize, test::kAtSizeImage, test::kAtXPels, test::kAtYPels,
                         test::kAtClrImportant}) {
    test::Put32(bytes, at, 0xDEADBEEF);
  }
  test::Put16(bytes, test::kAtPlanes, 7);
  bytes[6] = bytes[7] = bytes[8] = bytes[9] = 0xFF;  // reserved words
  ImageStore store;
  ASSERT_TRUE(Load(bytes, store));
  // Ignored means not checked: the odd value is still handed on in the header as it was read.
  EXPECT_EQ(store.header->biSizeImage, 0xDEADBEEFu);
  EXPECT_EQ(store.pixels, test::Flatten(test::SimpleFile(3, 2).rows));
}

TEST_F(BmpReaderTest, ZeroWidthOrHeightLoadsAsEmptyImageWithoutReadingPixels) {
  for (auto [width, height] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    Bytes bytes = test::Encode(test::SimpleFile(width, height));
    test::Put32(bytes, test::kAtOffBits, 1'000'000);  // no pixel byte is read, so this is harmless
    // The sentinel has two pixels, so an empty vector afterwards shows that the load cleared them.
    ImageStore store = SentinelStore();
    ASSERT_TRUE(Load(bytes, store));
    ASSERT_TRUE(store.HasImage());
    EXPECT_EQ(store.Width(), width);
    EXPECT_EQ(store.Height(), height);
    EXPECT_TRUE(store.pixels.empty());
  }
}

TEST_F(BmpReaderTest, SecondLoadReplacesHeaderPixelsAndPaletteTogether) {
  ImageStore store;
  ASSERT_TRUE(Load(test::Encode(test::SimpleFile(3, 2)), store));
  // The second file has fewer colours than the first, so entries 16 to 255 must turn black again
  // and not keep the first file's colours.
  const BmpFile second = WithColours(test::SimpleFile(5, 4), 16, 16);
  ASSERT_TRUE(Load(test::Encode(second), store));
  EXPECT_EQ(store.Width(), 5);
  EXPECT_EQ(store.Height(), 4);
  EXPECT_EQ(store.pixels, test::Flatten(second.rows));
  EXPECT_EQ(store.palette, test::PaletteOf(second.colours, 16));
}

// --- Files that are refused ----------------------------------------------

struct BadFile {
  const char* name;
  void (*spoil)(Bytes& bytes);  // applied to a valid 3 x 2 file of 1086 bytes
};

// The valid file has 14 + 40 bytes of headers, 1024 of colour table and two rows of 3 + 1 bytes:
// 1086. The short files stop just before a boundary: 13 and 53 are one byte less than the headers
// need, and 54 + 1020 lacks the last colour entry. Even the padding of the last row has to be
// there, so 1085 bytes are refused.
constexpr BadFile kBadFiles[] = {
    {"EmptyFile", [](Bytes& b) { b.clear(); }},
    {"ShorterThanFileHeader", [](Bytes& b) { b.resize(13); }},
    {"ShorterThanInfoHeader", [](Bytes& b) { b.resize(53); }},
    {"WrongSignature", [](Bytes& b) { b[1] = 'A'; }},
    {"InfoHeaderOf39Bytes", [](Bytes& b) { test::Put32(b, test::kAtInfoSize, 39); }},
    {"Os2InfoHeaderOf12Bytes", [](Bytes& b) { test::Put32(b, test::kAtInfoSize, 12); }},
    {"RunLengthCompressed", [](Bytes& b) { test::Put32(b, test::kAtCompression, 1); }},
    {"FourBitsPerPixel", [](Bytes& b) { test::Put16(b, test::kAtBitCount, 4); }},
    {"TwentyFourBitsPerPixel", [](Bytes& b) { test::Put16(b, test::kAtBitCount, 24); }},
    {"ColourTableCutShort", [](Bytes& b) { b.resize(54 + 1020); }},
    // a 60-byte header moves the 1024-byte table to 74..1098, past the 1086-byte end
    {"ColourTableRunsPastEnd", [](Bytes& b) { test::Put32(b, test::kAtInfoSize, 60); }},
    {"InfoHeaderSizeBeyondFile", [](Bytes& b) { test::Put32(b, test::kAtInfoSize, 0xFFFFFFF0); }},
    {"NegativeWidth", [](Bytes& b) { test::Put32(b, test::kAtWidth, static_cast<std::uint32_t>(-3)); }},
    {"NegativeHeightTopDown", [](Bytes& b) { test::Put32(b, test::kAtHeight, static_cast<std::uint32_t>(-2)); }},
    {"PixelDataCutShort", [](Bytes& b) { b.resize(b.size() - 3); }},
    {"LastRowPaddingMissing", [](Bytes& b) { b.resize(b.size() - 1); }},
    {"PixelOffsetBeyondEnd", [](Bytes& b) { test::Put32(b, test::kAtOffBits, 5000); }},
    {"PixelOffsetNearFourGigabytes", [](Bytes& b) { test::Put32(b, test::kAtOffBits, 0xFFFFFFFF); }},
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class BadFileTest : public BmpReaderTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsRefusedAndTheStoreStaysAsItWas) {
  Bytes bytes = test::Encode(test::SimpleFile(3, 2));
  // The cuts and offsets in the table count on this size; if the helper's layout changed, they
  // could spoil something other than their names say.
  ASSERT_EQ(bytes.size(), 1086u);
  GetParam().spoil(bytes);
  ImageStore store = SentinelStore();
  EXPECT_FALSE(Load(bytes, store));
  ExpectSameStore(store, SentinelStore());
  // The same store goes on to the parser in memory, which must refuse the same bytes and leave it
  // alone too.
  EXPECT_FALSE(ParseBmp(bytes, store));
  ExpectSameStore(store, SentinelStore());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpReaderTest, PathsThatAreNoReadableFileAreRefused) {
  ASSERT_EQ(::mkfifo((scratch_ / "fifo").c_str(), 0600), 0);  // opening it would block
  std::filesystem::create_directory(scratch_ / "folder");
  for (const char* name : {"missing.bmp", "folder", "fifo"}) {
    SCOPED_TRACE(name);
    // A new sentinel for each path, so damage from one refusal cannot be blamed on the next.
    ImageStore store = SentinelStore();
    EXPECT_FALSE(LoadBmpFile(scratch_ / name, store));
    ExpectSameStore(store, SentinelStore());
  }
}

TEST_F(BmpReaderTest, ShortFileClaimingHugeImageFailsBeforeAllocating) {
  // 40000 x 40000 would be 1.6 GB of pixels; the file has 60 bytes.
  Bytes bytes = test::Encode(WithColours(test::SimpleFile(1, 1), 1, 1));
  test::Put32(bytes, test::kAtWidth, 40000);
  test::Put32(bytes, test::kAtHeight, 40000);
  // 14 + 40 bytes of headers, one colour of 4 bytes and one row padded to 4 bytes make 62; cutting
  // two leaves even the small image incomplete.
  ASSERT_EQ(bytes.size(), 62u);
  bytes.resize(60);
  ImageStore store;
  // Reset only after the file's bytes are built, so that just the writing and loading count. The
  // limit below is 1 MiB for the largest single request, not for the sum of them.
  test::ResetLargestAllocation();
  EXPECT_FALSE(Load(bytes, store));
  EXPECT_LT(test::LargestAllocation(), 1u << 20);
  EXPECT_FALSE(store.HasImage());
}

TEST_F(BmpReaderTest, PixelCountBeyond32BitsFailsEvenInALongEnoughFile) {
  // 46341 x 46341 = 2,147,488,281 pixels, just past the largest signed 32-bit
  // count; the file is sparse, so its 2.2 GB take no disk space.
  Bytes bytes = test::Encode(test::SimpleFile(1, 1));
  test::Put32(bytes, test::kAtWidth, 46341);
  test::Put32(bytes, test::kAtHeight, 46341);
  const auto path = scratch_ / "huge.bmp";
  test::WriteBytes(path, bytes);
  // A row of 46341 bytes is padded to 46344, so the file is exactly as long as its headers claim
  // and its length cannot be the reason for the refusal. The ull matters: the product,
  // 2,147,627,304, does not fit a signed 32-bit int.
  std::filesystem::resize_file(path, 1078 + 46344ull * 46341);
  ImageStore store;
  test::ResetLargestAllocation();
  EXPECT_FALSE(LoadBmpFile(path, store));
  EXPECT_LT(test::LargestAllocation(), 1u << 20);
}

// One size rule for every reader: kMaxPicturePixels. The files are sparse,
// so their 64 MB take no disk space.
TEST_F(BmpReaderTest, ThePictureSizeRuleHoldsForEightBitFiles) {
  ASSERT_EQ(kMaxPicturePixels, 8192 * 8192);
  // Takes a valid 1 x 1 file, writes the wanted size into its header and stretches it to the
  // matching length.
  const auto sparseFile = [&](std::int32_t width, std::int32_t height) {
    Bytes bytes = test::Encode(test::SimpleFile(1, 1));
    test::Put32(bytes, test::kAtWidth, static_cast<std::uint32_t>(width));
    test::Put32(bytes, test::kAtHeight, static_cast<std::uint32_t>(height));
    const auto path = scratch_ / (std::to_string(width) + "x" + std::to_string(height) + ".bmp");
    test::WriteBytes(path, bytes);
    // Rows are rounded up to four bytes, 8193 to 8196, and widened to 64 bits before the
    // multiplication.
    std::filesystem::resize_file(path, 1078 + std::uint64_t{(static_cast<std::uint32_t>(width) + 3) / 4 * 4} * height);
    return path;
  };
  ImageStore store;
  test::ResetLargestAllocation();
  // One column too many, then one row too many. Both come before the accepted load, because that
  // one needs 64 MiB for its pixels and would break the allocation limit checked here.
  EXPECT_FALSE(LoadBmpFile(sparseFile(8193, 8192), store));
  EXPECT_FALSE(LoadBmpFile(sparseFile(8192, 8193), store));
  EXPECT_LT(test::LargestAllocation(), 1u << 20);
  EXPECT_FALSE(store.HasImage());
  // The limit itself is still allowed: 8192 x 8192 is exactly kMaxPicturePixels.
  ASSERT_TRUE(LoadBmpFile(sparseFile(8192, 8192), store));
  EXPECT_EQ(store.pixels.size(), 8192u * 8192u);
}

TEST_F(BmpReaderTest, BytesBehindTheImageAreNeverRead) {
  // A small image in front of 64 MB of anything: the file is sparse, and the
  // loader takes only the bytes the headers call for.
  const BmpFile file = test::SimpleFile(3, 2);
  const auto path = scratch_ / "long.bmp";
  test::WriteBytes(path, test::Encode(file));
  std::filesystem::resize_file(path, 64u << 20);
  ImageStore store;
  test::ResetLargestAllocation();
  ASSERT_TRUE(LoadBmpFile(path, store));
  // A loader that took the whole file into one buffer would ask for 64 MiB at once and fail here.
  EXPECT_LT(test::LargestAllocation(), 1u << 20);
  EXPECT_EQ(store.pixels, test::Flatten(file.rows));
}

// Memory that runs out is a refusal like any other: while reading the file
// (its stream buffer, its bytes), then for the pixels.
TEST_F(BmpReaderTest, MemoryThatCannotBeHadIsARefusalWithTheStoreKept) {
  const Bytes bytes = test::Encode(test::SimpleFile(64, 64));
  // 64 is a multiple of four, so the rows have no padding and the file holds 1078 + 4096 = 5174
  // bytes.
  ASSERT_EQ(bytes.size(), 1078u + 64 * 64);
  test::WriteBytes(scratch_ / "image.bmp", bytes);
  struct Case {
    const char* what;
    std::size_t cap;
    // Both loaders share one signature and each ignores the argument it does not need, so the loop
    // can treat them alike.
    bool (*load)(const std::filesystem::path& path, const Bytes& bytes, ImageStore& store);
  };
  // Each cap is one byte below what the step needs: 5173 for the 5174 bytes of the file, 4095 for
  // the 4096 pixels. ParseBmp gets its bytes already in memory, so the reading cannot be what
  // fails there.
  const Case cases[] = {
      {"reading the file", bytes.size() - 1,
       [](const std::filesystem::path& path, const Bytes&, ImageStore& store) { return LoadBmpFile(path, store); }},
      {"the pixels", 64 * 64 - 1,
       [](const std::filesystem::path&, const Bytes& bytes, ImageStore& store) { return ParseBmp(bytes, store); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageStore store = SentinelStore();
    // Starts as true, so the check for a refusal passes only if the load itself returned false.
    bool loaded = true;
    {
      // The cap holds for this block alone. It must be gone before the checks, since building the
      // expected store and any failure message allocates memory too.
      const test::AllocationCap cap(c.cap);
      loaded = c.load(scratch_ / "image.bmp", bytes, store);
    }
    EXPECT_FALSE(loaded);
    ExpectSameStore(store, SentinelStore());
    EXPECT_TRUE(c.load(scratch_ / "image.bmp", bytes, store));  // the cap, not the file, refused it
  }
}

}  // namespace
}  // namespace ostrelo
