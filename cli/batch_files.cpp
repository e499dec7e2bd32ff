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
#include <fstream>
#include <functional>
#include <system_error>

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

// Every file ostrelo-batch writes goes in place this one way: `write` fills
// the new file at the path it is given.
std::optional<std::string> WriteFileReplacing(const fs::path& output, fs::perms fileMode,
                                              const std::function<bool(const fs::path&)>& write) {
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  const fs::path temporary = CreateExclusiveTempFile(folder / ("." + output.filename().string() + ".partial"));
  if (temporary.empty()) return "cannot create a file in '" + folder.string() + "'";

  std::error_code error;
  if (!write(temporary) || !FlushToDisk(temporary)) {
    fs::remove(temporary, error);
    return "cannot write '" + output.string() + "'";
  }
  fs::permissions(temporary, fileMode, error);
  fs::rename(temporary, output, error);
  if (error) {
    const std::string reason = error.message();
    fs::remove(temporary, error);
    return "cannot replace '" + output.string() + "': " + reason;
  }
  return std::nullopt;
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
  return WriteFileReplacing(output, fileMode, [&document](const fs::path& path) { return SaveWorkingImage(document, path); });
}

std::optional<std::string> WriteBytesReplacing(std::span<const std::uint8_t> bytes, const fs::path& output,
                                               fs::perms fileMode) {
  return WriteFileReplacing(output, fileMode, [bytes](const fs::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
  });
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
    failure_ = "refusing to overwrite the input with frame '" + path.string() + "'";
  } else if (!SaveWorkingImage(document_, path)) {
    failure_ = "cannot write frame '" + path.string() + "'";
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
