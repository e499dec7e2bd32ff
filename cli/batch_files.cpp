// Writing ostrelo-batch's files.
//
// The result goes to an exclusively created file in OUTPUT's own folder, is
// flushed to disk and only then renamed over OUTPUT: a rename within one
// file system replaces the name in one step, so OUTPUT is either the old file
// or the complete new one, never a half-written mix.
#include "cli/batch_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "cli/batch_language.h"
#include "core/bmp_writer.h"
#include "core/temp_file.h"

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

bool FlushToDisk(const fs::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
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

std::optional<std::string> WriteImageReplacing(const ImageDocument& document, const fs::path& output,
                                               fs::perms fileMode) {
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  const fs::path temporary = CreateExclusiveTempFile(folder / ("." + output.filename().string() + ".partial"));
  if (temporary.empty()) return Say(BatchText::tr("no se puede crear un fichero en «%1»"), folder.string());

  std::error_code error;
  if (!SaveWorkingImage(document, temporary) || !FlushToDisk(temporary)) {
    fs::remove(temporary, error);
    return Say(BatchText::tr("no se puede escribir «%1»"), output.string());
  }
  fs::permissions(temporary, fileMode, error);
  fs::rename(temporary, output, error);
  if (error) {
    const std::string reason = error.message();
    fs::remove(temporary, error);
    return Say(BatchText::tr("no se puede reemplazar «%1»: %2"), output.string(), reason);
  }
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
