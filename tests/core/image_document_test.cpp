// ImageDocument: loading, thresholding, the shared working image and palette,
// and that a reader under the lock never sees half a write.
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "bmp_test_files.h"
#include "core/image_document.h"
#include "core/pixel_values.h"
#include "core/threshold.h"

namespace ostrelo {
namespace {

using test::Bytes;

class ImageDocumentTest : public testing::Test {
 protected:
  // A width x height file whose colour 0 is black and every other colour white.
  std::filesystem::path WriteImage(const std::string& name, std::int32_t width, std::int32_t height) {
    test::BmpFile file = test::SimpleFile(width, height);
    file.colours.assign(256, {255, 255, 255, 0});
    file.colours[0] = {0, 0, 0, 0};
    file.rows = test::IndexRows(width, height, 2);
    const auto path = scratch_ / name;
    test::WriteBytes(path, test::Encode(file));
    return path;
  }

  // What Binarize must make of WriteImage's file at a positive threshold.
  static Bytes ExpectedWorking(std::int32_t width, std::int32_t height) {
    Bytes working = test::Flatten(test::IndexRows(width, height, 2));
    for (auto& value : working) value = value == 0 ? PIXEL_OBJECT : PIXEL_BACKGROUND;
    return working;
  }

  test::ScratchDir scratch_;
  ImageDocument document_;
};

TEST_F(ImageDocumentTest, EmptyUntilTheFirstLoad) {
  EXPECT_FALSE(document_.HasImage());
  EXPECT_EQ(document_.Width(), 0);
  EXPECT_EQ(document_.Height(), 0);
  EXPECT_FALSE(document_.Header());
  EXPECT_EQ(document_.Threshold(), 1.0f);
  EXPECT_FALSE(document_.Binarize());
  EXPECT_FALSE(document_.WorkingImage());
  EXPECT_FALSE(document_.DisplayPalette());
  bool called = false;
  EXPECT_FALSE(document_.ReadImage([&](const auto&, const auto*, const auto&) { called = true; }));
  document_.WriteWorkingImage([&](std::uint8_t*) { called = true; });
  EXPECT_FALSE(called);
}

TEST_F(ImageDocumentTest, BinarizeUsesTheDocumentsThreshold) {
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 5, 3)));
  EXPECT_EQ(document_.Width(), 5);
  EXPECT_EQ(document_.Height(), 3);
  ASSERT_TRUE(document_.Binarize());
  EXPECT_EQ(document_.WorkingImage(), ExpectedWorking(5, 3));
  EXPECT_EQ(document_.DisplayPalette()->at(4 * PIXEL_MARKED + 2), 255);  // red before any mark

  document_.SetThreshold(-1.0f);  // inverted: black becomes background
  EXPECT_EQ(document_.Threshold(), -1.0f);
  ASSERT_TRUE(document_.Binarize());
  Bytes inverted = ExpectedWorking(5, 3);
  for (auto& value : inverted) value ^= 0xFF;
  EXPECT_EQ(document_.WorkingImage(), inverted);
}

TEST_F(ImageDocumentTest, LoadReplacesTheStoreOnlyAndOnlyOnSuccess) {
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 5, 3)));
  ASSERT_TRUE(document_.Binarize());
  const auto working = document_.WorkingImage();

  const auto bad = scratch_ / "bad.bmp";
  test::WriteBytes(bad, {'B', 'M'});
  EXPECT_FALSE(document_.LoadBmpFile(bad));
  EXPECT_EQ(document_.Width(), 5);

  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("b.bmp", 2, 2)));
  EXPECT_EQ(document_.Width(), 2);
  EXPECT_EQ(document_.Header()->biHeight, 2);
  EXPECT_EQ(document_.WorkingImage(), working);  // untouched until the next Binarize
}

TEST_F(ImageDocumentTest, WorkingImageOfAnotherSizeIsNeitherReadNorWritten) {
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 5, 3)));
  ASSERT_TRUE(document_.Binarize());
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("b.bmp", 20, 20)));
  // 15 bytes against a 20 x 20 header: handing them out would overrun them
  bool called = false;
  EXPECT_FALSE(document_.ReadImage([&](const auto&, const auto*, const auto&) { called = true; }));
  document_.WriteWorkingImage([&](std::uint8_t*) { called = true; });
  EXPECT_FALSE(called);
  ASSERT_TRUE(document_.Binarize());
  EXPECT_TRUE(document_.ReadImage([&](const auto&, const auto*, const auto&) { called = true; }));
  EXPECT_TRUE(called);
}

// ---- a thresholding made off the lock, on another thread ----

// Thresholds `store` at `threshold` as Binarize would, outside any document.
Bytes ThresholdedOutside(const ImageStore& store, float threshold) {
  std::optional<std::vector<std::uint8_t>> working;
  std::optional<Palette> palette;
  EXPECT_TRUE(ostrelo::Binarize(store, threshold, working, palette));
  return working.value_or(Bytes{});
}

// The plain path is the oracle: a document given its thresholding ready-made
// must show, after Binarize, exactly what one that thresholds itself shows,
// also once a run or the history wrote its working image, or its palette or
// threshold changed.
TEST_F(ImageDocumentTest, AThresholdingMadeElsewhereEndsAsTheDocumentsOwn) {
  ImageStore store;
  ASSERT_TRUE(LoadBmpFile(WriteImage("a.bmp", 5, 3), store));
  const std::function<void(ImageDocument&)> kChanges[] = {
      [](ImageDocument&) {},
      [](ImageDocument& d) { d.WriteWorkingImage([](std::uint8_t* pixels) { pixels[0] = PIXEL_MARKED; }); },
      [](ImageDocument& d) { d.WriteFrame(Bytes(15, 7), true); },
      [](ImageDocument& d) { d.UseGreyPalette(); },
      [](ImageDocument& d) { d.SetThreshold(-1.0f); },
  };
  for (std::size_t change = 0; change < std::size(kChanges); ++change) {
    SCOPED_TRACE(change);
    ImageDocument plain;
    plain.ReplaceImage(store);
    ASSERT_TRUE(plain.Binarize());
    ImageDocument prepared;
    prepared.ReplaceImage(store, ThresholdedOutside(store, 1.0f), 1.0f);
    EXPECT_EQ(prepared.WorkingImage(), plain.WorkingImage());
    EXPECT_EQ(prepared.DisplayPalette(), plain.DisplayPalette());
    for (ImageDocument* document : {&plain, &prepared}) {
      const std::uint64_t unchanged = document->Version();
      kChanges[change](*document);
      // Every change of what the view shows is counted; setting a threshold only is none.
      if (change != 0 && change != 4) {
        EXPECT_GT(document->Version(), unchanged);
      }
      const std::uint64_t before = document->Version();
      ASSERT_TRUE(document->Binarize());
      EXPECT_GT(document->Version(), before);  // the view repaints
    }
    EXPECT_EQ(prepared.WorkingImage(), plain.WorkingImage());
    EXPECT_EQ(prepared.DisplayPalette(), plain.DisplayPalette());
    EXPECT_FALSE(prepared.UsesGreyPalette());
    // Both thresholded again in place; the oracle is a thresholding afresh.
    EXPECT_EQ(plain.WorkingImage(), ThresholdedOutside(store, plain.Threshold()));
  }
}

TEST_F(ImageDocumentTest, AThresholdingIsInstalledOnlyForThePictureAndThresholdItWasMadeFor) {
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 5, 3)));
  ASSERT_TRUE(document_.Binarize());
  const std::shared_ptr<const ImageStore> picture = document_.Picture();
  const Bytes inverted = ThresholdedOutside(*picture, -1.0f);

  EXPECT_FALSE(document_.InstallThresholded(picture, inverted, -1.0f));  // the threshold is still 1
  EXPECT_EQ(document_.WorkingImage(), ExpectedWorking(5, 3));
  document_.SetThreshold(-1.0f);
  document_.UseGreyPalette();
  EXPECT_TRUE(document_.InstallThresholded(picture, inverted, -1.0f));
  EXPECT_EQ(document_.WorkingImage(), inverted);
  EXPECT_FALSE(document_.UsesGreyPalette());

  // Another picture came meanwhile: the old one's thresholding is refused,
  // though the old picture lives on for whoever still reads it.
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("b.bmp", 5, 3)));
  ASSERT_TRUE(document_.Binarize());
  const auto shown = document_.WorkingImage();
  EXPECT_FALSE(document_.InstallThresholded(picture, Bytes(15, 0), -1.0f));
  EXPECT_EQ(document_.WorkingImage(), shown);
  EXPECT_EQ(picture->Width(), 5);
}

TEST_F(ImageDocumentTest, ReadImageSeesHeaderPixelsAndPaletteOfTheLastWrite) {
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 3, 2)));
  ASSERT_TRUE(document_.Binarize());
  document_.WriteWorkingImage([](std::uint8_t* pixels) {
    const std::uint8_t grid[] = {0, 50, 255, 7, 8, 9};
    std::copy(std::begin(grid), std::end(grid), pixels);
  });
  EXPECT_FALSE(document_.UsesGreyPalette());
  document_.UseGreyPalette();
  EXPECT_TRUE(document_.UsesGreyPalette());
  Palette grey;
  SetGreyPalette(&grey);
  const bool read = document_.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels,
                                            const Palette& palette) {
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(Bytes(pixels, pixels + 6), (Bytes{0, 50, 255, 7, 8, 9}));
    EXPECT_EQ(palette, grey);
  });
  EXPECT_TRUE(read);
  document_.UseBinaryPalette();
  EXPECT_FALSE(document_.UsesGreyPalette());
  Palette binary;
  SetBinaryPalette(&binary);
  EXPECT_EQ(document_.DisplayPalette(), binary);
}

TEST_F(ImageDocumentTest, AReaderNeverSeesHalfAWrite) {
  static constexpr int kPixels = 64 * 64;
  ASSERT_TRUE(document_.LoadBmpFile(WriteImage("a.bmp", 64, 64)));
  ASSERT_TRUE(document_.Binarize());
  document_.WriteWorkingImage([](std::uint8_t* pixels) { std::fill_n(pixels, kPixels, PIXEL_OBJECT); });
  // Each write pauses half-way, and the reader keeps reading while the writer
  // runs, so an unlocked access would show a torn image.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int round = 0; round < 500; ++round) {
      document_.WriteWorkingImage([round](std::uint8_t* pixels) {
        const std::uint8_t value = round % 2 ? PIXEL_OBJECT : PIXEL_BACKGROUND;
        std::fill_n(pixels, kPixels / 2, value);
        std::this_thread::yield();
        std::fill_n(pixels + kPixels / 2, kPixels / 2, value);
      });
    }
    writing = false;
  });
  int tornReads = 0;
  while (writing) {
    document_.ReadImage([&](const BmpInfoHeader&, const std::uint8_t* pixels, const Palette&) {
      if (std::count(pixels, pixels + kPixels, pixels[0]) != kPixels) ++tornReads;
    });
    std::this_thread::yield();  // let the writer take the lock
  }
  writer.join();
  EXPECT_EQ(tornReads, 0);
}

}  // namespace
}  // namespace ostrelo
