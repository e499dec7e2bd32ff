// LoadPictureFile: pictures of other formats become grey images that
// threshold exactly as their colours would, 8-bit BMP files stay as the BMP
// reader reads them, and every refusal has its own text and leaves the store
// as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>
#include <fstream>
#include <random>

#include "core/bmp_writer.h"
#include "core/threshold.h"
#include "imageio/picture_reader.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

const std::string kBmpRefused = "No es un fichero BMP de 8 bpp, o est\xC3\xA1 comprimido.";

class PictureFiles : public testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ostrelo-imageio-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Save(const QImage& image, const std::string& name, int quality = -1) {
    const fs::path path = folder_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), nullptr, quality)) << name;
    return path;
  }
  fs::path WriteBytes(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path folder_;
};

// A store already holding an image, to see that a refusal leaves it alone.
ImageStore LoadedStore() {
  ImageStore store;
  BmpInfoHeader header;
  header.biSize = 40;
  header.biWidth = 2;
  header.biHeight = 1;
  header.biBitCount = 8;
  store.header = header;
  store.pixels = {7, 9};
  store.palette.fill(0x5A);
  return store;
}

void ExpectSameStore(const ImageStore& actual, const ImageStore& expected) {
  ASSERT_EQ(actual.HasImage(), expected.HasImage());
  EXPECT_EQ(actual.Width(), expected.Width());
  EXPECT_EQ(actual.Height(), expected.Height());
  EXPECT_EQ(actual.pixels, expected.pixels);
  EXPECT_EQ(actual.palette, expected.palette);
}

Palette GreyRamp() {
  Palette ramp;
  SetGreyPalette(&ramp);
  return ramp;
}

// ---- the grey formula and the composition over white ----

struct GreyCase {
  QRgb colour;
  int grey;
};

constexpr GreyCase kGreyCases[] = {
    {qRgba(30, 20, 10, 255), 20},     // (10 + 40 + 30) / 4
    {qRgba(2, 1, 3, 255), 1},         // 3 + 2 + 2 = 7, rounded down
    {qRgba(0, 0, 255, 255), 63},      // blue alone: 255 / 4
    {qRgba(255, 255, 255, 255), 255},
    {qRgba(0, 0, 0, 255), 0},
    {qRgba(0, 0, 0, 0), 255},         // fully transparent is white, whatever its colour
    {qRgba(0, 0, 0, 128), 127},       // 255 x 127 / 255 = 127 exactly
    {qRgba(1, 1, 1, 128), 128},       // (128 + 32385) / 255 = 127.50..., rounded up
    {qRgba(100, 100, 100, 100), 194}, // (10000 + 39525) / 255 = 194.2..., rounded down
    {qRgba(255, 0, 0, 128), 159},     // red 255, green and blue 127: (127 + 254 + 255) / 4
};

TEST(GreyOverWhite, FollowsTheFormulaWithTransparencyOnWhite) {
  for (const GreyCase& c : kGreyCases) {
    EXPECT_EQ(GreyOverWhite(c.colour), c.grey) << std::hex << c.colour;
  }
}

// Each channel composed over white rounds to the nearest whole level; there is
// never a tie, since 255 is odd. A grey colour keeps its level through the
// formula, so the result is the composed channel itself.
TEST(GreyOverWhite, ComposesEveryChannelAndAlphaToTheNearestLevel) {
  for (int alpha = 0; alpha <= 255; ++alpha) {
    for (int level = 0; level <= 255; ++level) {
      const double exact = (level * alpha + 255.0 * (255 - alpha)) / 255.0;
      ASSERT_EQ(GreyOverWhite(qRgba(level, level, level, alpha)), std::lround(exact))
          << "level " << level << ", alpha " << alpha;
    }
  }
}

// ---- pictures of other formats ----

// A picture that is not symmetric, so a flipped or mirrored reading shows.
QImage Arrow(QImage::Format format) {
  QImage image(7, 5, format);
  image.fill(qRgba(255, 255, 255, 255));
  for (int col = 0; col < 6; ++col) image.setPixel(col, 2, qRgb(0, 0, 0));
  image.setPixel(4, 1, qRgb(200, 40, 10));
  image.setPixel(4, 3, qRgb(10, 40, 200));
  image.setPixel(0, 0, qRgb(90, 90, 90));
  return image;
}

std::vector<std::uint8_t> GreyOf(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint8_t> grey;
  for (int row = 0; row < argb.height(); ++row) {
    for (int col = 0; col < argb.width(); ++col) grey.push_back(GreyOverWhite(argb.pixel(col, row)));
  }
  return grey;
}

TEST_F(PictureFiles, LosslessFormatsBecomeTheirGreyLevelsWithTheGreyRamp) {
  const QImage arrow = Arrow(QImage::Format_RGB32);
  const std::vector<std::uint8_t> expected = GreyOf(arrow);
  ASSERT_EQ(expected[0], 90);
  ASSERT_EQ(expected[1 * 7 + 4], (10 + 2 * 40 + 200) / 4);
  // Qt writes BMP files of 24 bits here; WebP at quality 100 is lossless.
  const std::pair<const char*, int> kFiles[] = {
      {"arrow.png", -1}, {"flecha-peque\xC3\xB1" "a.bmp", -1}, {"arrow.tiff", -1}, {"arrow.webp", 100}};
  for (const auto& [name, quality] : kFiles) {
    SCOPED_TRACE(name);
    ImageStore store;
    const PictureLoad load = LoadPictureFile(Save(arrow, name, quality), store);
    ASSERT_TRUE(load.loaded) << load.message;
    EXPECT_TRUE(load.message.empty());
    ASSERT_TRUE(store.header);
    EXPECT_EQ(store.header->biBitCount, 8);
    EXPECT_EQ(store.Width(), 7);
    EXPECT_EQ(store.Height(), 5);
    EXPECT_EQ(store.pixels, expected);
    EXPECT_EQ(store.palette, GreyRamp());
  }
}

TEST_F(PictureFiles, JpegLoadsAtItsSize) {
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(qRgb(250, 250, 250));
  ImageStore store;
  const PictureLoad load = LoadPictureFile(Save(photo, "photo.jpg", 95), store);
  ASSERT_TRUE(load.loaded) << load.message;
  EXPECT_EQ(store.Width(), 40);
  EXPECT_EQ(store.Height(), 30);
  EXPECT_EQ(store.palette, GreyRamp());
  EXPECT_NEAR(store.pixels[0], 250, 2);  // JPEG may shift a level or two
}

TEST_F(PictureFiles, TransparentPartsAreComposedOverWhite) {
  QImage sticker(3, 1, QImage::Format_ARGB32);
  sticker.setPixel(0, 0, qRgba(0, 0, 0, 0));
  sticker.setPixel(1, 0, qRgba(1, 1, 1, 128));
  sticker.setPixel(2, 0, qRgba(0, 0, 0, 255));
  ImageStore store;
  ASSERT_TRUE(LoadPictureFile(Save(sticker, "sticker.png"), store).loaded);
  EXPECT_EQ(store.pixels, (std::vector<std::uint8_t>{255, 128, 0}));
}

// The name says PNG, the bytes say BMP: the bytes decide.
TEST_F(PictureFiles, TheContentNotTheNameDecidesTheFormat) {
  const fs::path bmp = Save(Arrow(QImage::Format_RGB32), "arrow.bmp");
  const fs::path misnamed = folder_ / "arrow.png";
  fs::rename(bmp, misnamed);
  ImageStore store;
  const PictureLoad load = LoadPictureFile(misnamed, store);
  ASSERT_TRUE(load.loaded) << load.message;
  EXPECT_EQ(store.pixels, GreyOf(Arrow(QImage::Format_RGB32)));
}

// The grey ramp's entry i has luminance i, so thresholding the grey image
// must decide every pixel as thresholding the colours themselves, as an 8-bit
// palette holding them would, for every threshold the slider can give.
TEST_F(PictureFiles, EveryThresholdDecidesAsOnTheColours) {
  std::mt19937 random(20240611);
  std::vector<QRgb> colours = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0),
                               qRgb(0, 0, 255), qRgb(1, 1, 1), qRgb(2, 1, 3), qRgb(254, 255, 254)};
  while (colours.size() < 4 * kPaletteEntries) colours.push_back(static_cast<QRgb>(random()) | 0xFF000000u);

  for (std::size_t first = 0; first < colours.size(); first += kPaletteEntries) {
    // One 16 x 16 picture per 256 colours: pixel i has colour first + i.
    QImage picture(16, 16, QImage::Format_RGB32);
    ImageStore byColour;
    byColour.header = BmpInfoHeader{40, 16, 16, 1, 8};
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
      const QRgb colour = colours[first + i];
      picture.setPixel(static_cast<int>(i % 16), static_cast<int>(i / 16), colour);
      byColour.pixels.push_back(static_cast<std::uint8_t>(i));
      byColour.palette[4 * i] = static_cast<std::uint8_t>(qBlue(colour));
      byColour.palette[4 * i + 1] = static_cast<std::uint8_t>(qGreen(colour));
      byColour.palette[4 * i + 2] = static_cast<std::uint8_t>(qRed(colour));
    }
    ImageStore byGrey;
    ASSERT_TRUE(LoadPictureFile(Save(picture, "colours.png"), byGrey).loaded);

    for (int threshold = kThresholdMin; threshold <= kThresholdMax; ++threshold) {
      std::optional<std::vector<std::uint8_t>> fromColours, fromGrey;
      std::optional<Palette> display;
      ASSERT_TRUE(Binarize(byColour, static_cast<float>(threshold), fromColours, display));
      ASSERT_TRUE(Binarize(byGrey, static_cast<float>(threshold), fromGrey, display));
      ASSERT_EQ(fromGrey, fromColours) << "threshold " << threshold << ", colours from " << first;
    }
  }
}

// ---- 8-bit BMP files ----

// Every suite file the BMP reader takes is loaded exactly as it reads it,
// with the file's own palette.
TEST(EightBitBmp, IsLoadedAsTheBmpReaderReadsIt) {
  int eightBitFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(OSTRELO_BMPSUITE_DIR)) {
    if (entry.path().extension() != ".bmp") continue;
    ImageStore asBmp;
    if (!LoadBmpFile(entry.path(), asBmp)) continue;
    ++eightBitFiles;
    SCOPED_TRACE(entry.path().string());
    ImageStore asPicture;
    ASSERT_TRUE(LoadPictureFile(entry.path(), asPicture).loaded);
    ExpectSameStore(asPicture, asBmp);
    EXPECT_EQ(asPicture.header->biSize, asBmp.header->biSize);
    EXPECT_EQ(asPicture.header->biClrUsed, asBmp.header->biClrUsed);
  }
  EXPECT_GE(eightBitFiles, 10);
}

// The suite stores one picture as 8-bit BMP files of several layouts. Those the
// BMP reader refuses come through Qt as grey levels that must equal the
// luminance of the plain file's colours, pixel for pixel, right way up.
TEST(OtherBmpLayouts, GiveTheLuminanceOfThePlainFilesColours) {
  const fs::path suite = OSTRELO_BMPSUITE_DIR;
  ImageStore plain;
  ASSERT_TRUE(LoadBmpFile(suite / "g" / "pal8.bmp", plain));
  std::vector<std::uint8_t> luminance;
  for (const std::uint8_t index : plain.pixels) {
    luminance.push_back(static_cast<std::uint8_t>(Luminance(&plain.palette[4 * index])));
  }
  for (const char* name : {"g/pal8topdown.bmp", "g/pal8rle.bmp", "g/pal8os2.bmp"}) {
    SCOPED_TRACE(name);
    ImageStore unused;
    ASSERT_FALSE(LoadBmpFile(suite / name, unused));  // so it is Qt's reader at work
    ImageStore grey;
    const PictureLoad load = LoadPictureFile(suite / name, grey);
    ASSERT_TRUE(load.loaded) << load.message;
    EXPECT_EQ(grey.pixels, luminance);
    EXPECT_EQ(grey.palette, GreyRamp());
  }
}

// Files whose data stops short, or whose run lengths skip pixels: Qt's reader
// would leave those pixels as whatever memory held.
TEST(OtherBmpLayouts, WithPixelsLeftUnsetAreRefused) {
  const fs::path suite = OSTRELO_BMPSUITE_DIR;
  for (const char* name : {"b/shortfile.bmp", "b/badrle.bmp", "q/pal4rletrns.bmp", "q/pal8rletrns.bmp",
                           "q/pal8os2sp.bmp"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_regular_file(suite / name));
    ImageStore store = LoadedStore();
    const PictureLoad load = LoadPictureFile(suite / name, store);
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.message, kBmpRefused);
    ExpectSameStore(store, LoadedStore());
  }
}

// ---- refusals ----

std::string Bmp24Header(std::int32_t width, std::int32_t height) {
  std::string bytes(54, '\0');
  const auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(10, 54, 4);   // bfOffBits
  put(14, 40, 4);   // biSize
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);    // biPlanes
  put(28, 24, 2);   // biBitCount
  return bytes;
}

// As both programs do at start-up.
class ReaderLimits : public testing::Environment {
 public:
  void SetUp() override { SetPictureReaderLimits(); }
};
const testing::Environment* const kReaderLimits = testing::AddGlobalTestEnvironment(new ReaderLimits);

// An 8-bit BMP header (with its colour table) claiming width x height.
std::string Bmp8Header(std::int32_t width, std::int32_t height) {
  std::string bytes = Bmp24Header(width, height);
  bytes[28] = 8;
  bytes[10] = static_cast<char>(1078 & 0xFF);
  bytes[11] = static_cast<char>(1078 >> 8);
  for (int entry = 0; entry < 256; ++entry) bytes += std::string{char(entry), char(entry), char(entry), '\0'};
  return bytes;
}

TEST_F(PictureFiles, APictureAboveThePixelLimitIsRefusedBeforeDecoding) {
  ASSERT_EQ(kMaxPicturePixels, 8192 * 8192);
  ImageStore store = LoadedStore();
  // No pixel data follows: the size alone must decide, before any decoding.
  const PictureLoad tooLarge = LoadPictureFile(WriteBytes("huge.bmp", Bmp24Header(8192, 8193)), store);
  EXPECT_FALSE(tooLarge.loaded);
  EXPECT_EQ(tooLarge.message.rfind("La imagen es demasiado grande: 8192 \xC3\x97 8193 p\xC3\xADxeles", 0), 0u)
      << tooLarge.message;
  EXPECT_NE(tooLarge.message.find("67108864"), std::string::npos);
  ExpectSameStore(store, LoadedStore());

  // The same rule and message for the 8-bit BMP the BMP reader takes.
  const PictureLoad eightBit = LoadPictureFile(WriteBytes("huge8.bmp", Bmp8Header(8193, 8192)), store);
  EXPECT_FALSE(eightBit.loaded);
  EXPECT_EQ(eightBit.message.rfind("La imagen es demasiado grande: 8193 \xC3\x97 8192 p\xC3\xADxeles", 0), 0u)
      << eightBit.message;
  ExpectSameStore(store, LoadedStore());

  // At the limit the size passes, and the missing data is what refuses it.
  const PictureLoad atLimit = LoadPictureFile(WriteBytes("limit.bmp", Bmp24Header(8192, 8192)), store);
  EXPECT_FALSE(atLimit.loaded);
  EXPECT_EQ(atLimit.message, kBmpRefused);
  ExpectSameStore(store, LoadedStore());
}

TEST_F(PictureFiles, EachRefusalSaysWhyAndLeavesTheStoreAlone) {
  const fs::path fifo = folder_ / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path png = Save(Arrow(QImage::Format_RGB32), "whole.png");
  const std::string pngBytes = [&png] {
    std::ifstream file(png, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  const std::string notAPicture = "No es una imagen en un formato que Ostrelo sepa leer.";

  const std::pair<fs::path, std::string> kCases[] = {
      {folder_ / "missing.png", "El fichero no existe."},
      {folder_, "No es un fichero normal (es una carpeta, una tuber\xC3\xAD" "a o un dispositivo)."},
      {fifo, "No es un fichero normal (es una carpeta, una tuber\xC3\xAD" "a o un dispositivo)."},
      {WriteBytes("empty.png", ""), "El fichero est\xC3\xA1 vac\xC3\xADo."},
      {WriteBytes("notes.txt", "not a picture at all"), notAPicture},
      {WriteBytes("cut.png", pngBytes.substr(0, pngBytes.size() / 2)),
       "La imagen est\xC3\xA1 da\xC3\xB1" "ada o incompleta."},
      {WriteBytes("garbage.bmp", "BM and then nothing a reader could use"), kBmpRefused},
      // 24 bits, 4 x 4, with two of its four rows.
      {WriteBytes("cut.bmp", Bmp24Header(4, 4) + std::string(2 * 12, '\x7F')), kBmpRefused},
  };
  for (const auto& [path, message] : kCases) {
    SCOPED_TRACE(path.string());
    ImageStore store = LoadedStore();
    const PictureLoad load = LoadPictureFile(path, store);
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.message, message);
    ExpectSameStore(store, LoadedStore());
  }
}

// Run-length BMP files whose codes skip pixels, or stop early, would leave
// pixels that Qt's reader never sets; they are refused with the BMP text.
TEST_F(PictureFiles, RunLengthBmpThatLeavesPixelsUnsetIsRefused) {
  // An 8-bit run-length BMP of 4 x 2 pixels with a two-colour table.
  const auto rle8 = [](const std::string& codes) {
    std::string bytes = Bmp24Header(4, 2);
    bytes[10] = static_cast<char>(54 + 8);  // bfOffBits past the table
    bytes[28] = 8;                          // biBitCount
    bytes[30] = 1;                          // biCompression: 8-bit run lengths
    bytes[46] = 2;                          // biClrUsed
    return bytes + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8) + codes;
  };
  const std::pair<const char*, std::string> kFiles[] = {
      {"two rows ended by end-of-row", std::string("\x04\x01\0\0\x04\x00\0\0", 8)},
      {"the last row ended by end-of-picture", std::string("\x04\x01\0\0\x04\x00\0\1", 8)},
      {"literal pixels", std::string("\0\x04\x01\x00\x01\x00\0\0\x04\x01\0\1", 12)},
      {"a row ended early", std::string("\x03\x01\0\0\x04\x00\0\0", 8)},
      {"a jump", std::string("\x02\x01\0\2\x01\x00\x01\x01\0\0\x04\x00\0\0", 14)},
      {"the picture ended early", std::string("\x04\x01\0\1", 4)},
      {"codes cut short", std::string("\x04\x01\0\0\x04", 5)},
  };
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    const auto& [what, codes] = kFiles[i];
    SCOPED_TRACE(what);
    ImageStore store;
    const PictureLoad load = LoadPictureFile(WriteBytes("rle.bmp", rle8(codes)), store);
    if (i < 3) {
      ASSERT_TRUE(load.loaded) << load.message;
      EXPECT_EQ(store.Width(), 4);
      EXPECT_EQ(store.Height(), 2);
    } else {
      EXPECT_FALSE(load.loaded);
      EXPECT_EQ(load.message, kBmpRefused);
    }
  }
}

// ---- progress and cancelling, for a load on another thread ----

// Taller than the rows converted at a time, and in formats of their own
// widths (indexed, 16-bit, with transparency), so that every band and every
// conversion is checked against the formula pixel by pixel.
TEST_F(PictureFiles, ConvertsTallPicturesBandByBandToTheirGreyLevelsAndEndsAtAHundredPercent) {
  std::mt19937 random(17);
  QImage tall(5, 203, QImage::Format_ARGB32);
  for (int y = 0; y < tall.height(); ++y) {
    for (int x = 0; x < tall.width(); ++x) tall.setPixel(x, y, random());
  }
  const std::pair<QImage, const char*> kPictures[] = {
      {tall, "tall.png"},
      {tall.convertToFormat(QImage::Format_RGBA64), "tall16.png"},
      {tall.convertToFormat(QImage::Format_Indexed8), "tall-indexed.png"},
      {tall.convertToFormat(QImage::Format_RGB32), "tall.bmp"},
  };
  for (const auto& [picture, name] : kPictures) {
    SCOPED_TRACE(name);
    const fs::path path = Save(picture, name);
    QImage written(QString::fromStdString(path.string()));
    ASSERT_FALSE(written.isNull());
    written = written.convertToFormat(QImage::Format_ARGB32);
    LoadProgress progress;
    ImageStore store;
    ASSERT_TRUE(LoadPictureFile(path, store, &progress).loaded);
    EXPECT_EQ(progress.Percent(), 100);
    ASSERT_EQ(store.Height(), 203);
    for (int y = 0; y < written.height(); ++y) {
      for (int x = 0; x < written.width(); ++x) {
        ASSERT_EQ(store.pixels[static_cast<std::size_t>(y) * 5 + x], GreyOverWhite(written.pixel(x, y)))
            << x << ", " << y;
      }
    }
  }
}

TEST_F(PictureFiles, ACancelledLoadIsRefusedWithoutAMessageAndLeavesTheStoreAlone) {
  const QImage arrow = Arrow(QImage::Format_RGB32);
  for (const char* name : {"arrow.png", "arrow.jpg", "arrow.bmp"}) {
    SCOPED_TRACE(name);
    const fs::path path = Save(arrow, name);
    LoadProgress progress;
    progress.Cancel();
    ImageStore store = LoadedStore();
    const PictureLoad load = LoadPictureFile(path, store, &progress);
    EXPECT_FALSE(load.loaded);
    EXPECT_TRUE(load.message.empty()) << load.message;
    ExpectSameStore(store, LoadedStore());
  }
}

// An 8-bit BMP file is read whole by the BMP reader, which cannot be
// interrupted: a cancel comes too late for it, and the picture stands.
TEST(EightBitBmp, IsReadEvenWhenTheLoadWasCancelled) {
  const fs::path path = fs::temp_directory_path() / ("ostrelo-cancel-" + std::to_string(::getpid()) + ".bmp");
  const std::uint8_t pixels[4] = {0, 9, 200, 255};
  const Palette ramp = GreyRamp();
  ASSERT_TRUE(SaveBmpFile(pixels, ramp.data(), 4, 1, 8, path));
  LoadProgress progress;
  progress.Cancel();
  ImageStore store;
  EXPECT_TRUE(LoadPictureFile(path, store, &progress).loaded);
  EXPECT_EQ(store.pixels, (std::vector<std::uint8_t>{0, 9, 200, 255}));
  EXPECT_EQ(progress.Percent(), -1);
  fs::remove(path);
}

}  // namespace
}  // namespace ostrelo
