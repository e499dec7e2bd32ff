// The animated GIF writer. Contents: the changed rectangle, the colour maps,
// the stream (screen, loop, then per frame a graphic control block, an image
// descriptor and its rows).
//
// A frame drawn over its predecessor ("do not dispose") equals the new image
// exactly when the rectangle covers every pixel whose colour changed; pixels
// outside it keep a colour that was already right, whatever their index.
#include "export/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace ostrelo {
namespace {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
};

using PackedColours = std::array<std::uint32_t, kPaletteEntries>;

PackedColours Pack(const Palette& palette) {
  PackedColours colours{};
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    const std::uint8_t* bgr = &palette[4 * i];
    colours[i] = std::uint32_t{bgr[0]} | std::uint32_t{bgr[1]} << 8 | std::uint32_t{bgr[2]} << 16;
  }
  return colours;
}

bool SameColours(const Palette& a, const Palette& b) { return Pack(a) == Pack(b); }

// The smallest rectangle holding every pixel whose colour differs; a single
// pixel at the corner when none does, since a GIF frame cannot be empty.
Rect ChangedRect(const std::uint8_t* before, const Palette& beforePalette, const std::uint8_t* after,
                 const Palette& afterPalette, std::int32_t width, std::int32_t height) {
  const bool samePalette = SameColours(beforePalette, afterPalette);
  const PackedColours beforeColours = Pack(beforePalette);
  const PackedColours afterColours = Pack(afterPalette);
  std::int32_t top = height, bottom = -1, left = width, right = -1;
  for (std::int32_t row = 0; row < height; ++row) {
    const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    const std::uint8_t* a = before + offset;
    const std::uint8_t* b = after + offset;
    if (samePalette && std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
    const auto differs = [&](std::int32_t col) {
      return samePalette ? a[col] != b[col] : beforeColours[a[col]] != afterColours[b[col]];
    };
    std::int32_t first = 0;
    while (first < width && !differs(first)) ++first;
    if (first == width) continue;
    std::int32_t last = width - 1;
    while (!differs(last)) --last;
    top = std::min(top, row);
    bottom = row;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return Rect{};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

struct ColourMap {
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(kPaletteEntries), nullptr);
  explicit ColourMap(const Palette& palette) {
    if (map == nullptr) return;
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
      const std::uint8_t* bgr = &palette[4 * i];
      map->Colors[i] = GifColorType{bgr[2], bgr[1], bgr[0]};
    }
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

// giflib's output callback: appends to the byte vector behind UserData. A
// short count tells giflib the write failed; no exception crosses its C frames.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

bool PutLoopForever(GifFileType* gif) {
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopCount[] = {1, 0, 0};  // sub-block 1, loop count 0: for ever
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopCount, kLoopCount) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutDelay(GifFileType* gif, int centiseconds) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = centiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK;
}

}  // namespace

struct GifAnimation::Encoder {
  std::vector<std::uint8_t> bytes;
  GifFileType* gif = nullptr;
  ~Encoder() {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
  }
};

GifAnimation::GifAnimation(std::int32_t width, std::int32_t height, int fps, std::int64_t frameCount)
    : encoder_(std::make_unique<Encoder>()),
      width_(width),
      height_(height),
      delayCentiseconds_((100 + fps / 2) / fps),
      frameCount_(frameCount) {}

GifAnimation::~GifAnimation() = default;

std::unique_ptr<GifAnimation> GifAnimation::Begin(std::int32_t width, std::int32_t height, int fps,
                                                  std::int64_t frameCount, std::string* error) {
  const auto fail = [error](const char* text) {
    if (error != nullptr) *error = text;
    return nullptr;
  };
  if (width < 1 || height < 1 || width > kMaxGifSide || height > kMaxGifSide) {
    return fail("the image is too large for a GIF (at most 65535 pixels a side)");
  }
  if (fps < kMinFps || fps > kMaxFps) return fail("the frame rate must be from 1 to 50 frames a second");
  if (frameCount < 1) return fail("the run has no frames");
  std::unique_ptr<GifAnimation> animation(new GifAnimation(width, height, fps, frameCount));
  Encoder& encoder = *animation->encoder_;
  int giflibError = 0;
  encoder.gif = EGifOpen(&encoder.bytes, &AppendBytes, &giflibError);
  if (encoder.gif == nullptr) return fail("giflib could not start the file");
  EGifSetGifVersion(encoder.gif, true);
  return animation;
}

bool GifAnimation::AddFrame(const std::uint8_t* pixels, const Palette& palette) {
  GifFileType* gif = encoder_->gif;
  if (gif == nullptr || pixels == nullptr || framesAdded_ >= frameCount_) return false;
  const std::size_t area = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  Rect rect{0, 0, width_, height_};
  ColourMap frameColours(palette);
  if (frameColours.map == nullptr) return false;
  ColorMapObject* localMap = nullptr;
  if (framesAdded_ == 0) {
    globalPalette_ = palette;
    if (EGifPutScreenDesc(gif, width_, height_, 8, 0, frameColours.map) != GIF_OK) return false;
    if (frameCount_ > 1 && !PutLoopForever(gif)) return false;
    shownPixels_.resize(area);
  } else {
    rect = ChangedRect(shownPixels_.data(), shownPalette_, pixels, palette, width_, height_);
    if (!SameColours(palette, globalPalette_)) localMap = frameColours.map;
  }
  const bool last = framesAdded_ + 1 == frameCount_;
  if (!PutDelay(gif, last ? kLastFrameHoldCentiseconds : delayCentiseconds_)) return false;
  const bool described = EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, localMap) == GIF_OK;
  // giflib keeps its own copy of a local map and forgets it, unfreed, at the
  // next frame without one; it is written already, and the lines never read it.
  if (gif->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  if (!described) return false;
  for (std::int32_t row = rect.top; row < rect.top + rect.height; ++row) {
    auto* line = const_cast<GifPixelType*>(pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                                           static_cast<std::size_t>(rect.left));
    if (EGifPutLine(gif, line, rect.width) != GIF_OK) return false;
  }
  std::memcpy(shownPixels_.data(), pixels, area);
  shownPalette_ = palette;
  ++framesAdded_;
  return true;
}

std::optional<std::vector<std::uint8_t>> GifAnimation::Finish() {
  if (encoder_->gif == nullptr || framesAdded_ != frameCount_) return std::nullopt;
  // Closing writes the trailer and frees giflib's state, whatever the outcome.
  const bool closed = EGifCloseFile(encoder_->gif, nullptr) == GIF_OK;
  encoder_->gif = nullptr;
  if (!closed) return std::nullopt;
  return std::move(encoder_->bytes);
}

}  // namespace ostrelo
