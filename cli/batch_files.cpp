// Writing ostrelo-batch's files: the result through the window's picture
// writer, the frames as BMP files, each put in place whole by the one atomic
// replace, so a file is either the old one or the complete new one.
#include "cli/batch_files.h"

#include <cstdio>
#include <system_error>

#include "cli/batch_language.h"
#include "core/atomic_file.h"
#include "core/bmp_writer.h"
#include "imageio/picture_writer.h"

namespace ostrelo {

namespace fs = std::filesystem;

namespace {

// An empty image still needs a pixel pointer for the writer.
const std::uint8_t kNoPixel = 0;

bool SaveWorkingImage(const ImageDocument& document, const fs::path& path) {
  bool saved = false;
  document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
    saved = SaveBmpFile(pixels ? pixels : &kNoPixel, palette.data(), header.biWidth, header.biHeight, 8, path);
  });
  return saved;
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  const fs::path canonicalA = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path canonicalB = fs::weakly_canonical(b, error);
  return !error && canonicalA == canonicalB;
}

std::optional<std::string> WriteImageReplacing(const ImageDocument& document, const fs::path& output) {
  // The name was checked before the run; a name without an extension is a BMP.
  const PictureFormat format = PictureFormatOf(output).value_or(PictureFormat::Bmp);
  if (!SaveShownImage(document, output, format)) return Say(BatchText::tr("no se puede escribir «%1»"), output.string());
  return std::nullopt;
}

std::optional<std::string> WriteBytesReplacing(std::span<const std::uint8_t> bytes, const fs::path& output) {
  const bool written = ReplaceFile(output, [bytes](int descriptor) {
    return WriteAllBytes(descriptor, bytes.data(), bytes.size());
  });
  if (!written) return Say(BatchText::tr("no se puede escribir «%1»"), output.string());
  return std::nullopt;
}

FrameWriter::FrameWriter(const ImageDocument& document, fs::path directory, fs::path input)
    : document_(document), directory_(std::move(directory)), input_(std::move(input)) {}

void FrameWriter::WriteNext() {
  std::lock_guard lock(mutex_);
  if (failure_) return;
  const auto start = std::chrono::steady_clock::now();
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.bmp", static_cast<long long>(++written_));
  const fs::path path = directory_ / name;
  if (SameFile(path, input_)) {
    failure_ = Say(BatchText::tr("no se sobrescribe la entrada con la imagen «%1»"), path.string());
  } else if (!SaveWorkingImage(document_, path)) {
    failure_ = Say(BatchText::tr("no se puede escribir la imagen «%1»"), path.string());
  }
  timeSpent_ += std::chrono::steady_clock::now() - start;
}

std::optional<std::string> FrameWriter::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::chrono::steady_clock::duration FrameWriter::TimeSpent() const {
  std::lock_guard lock(mutex_);
  return timeSpent_;
}

}  // namespace ostrelo
