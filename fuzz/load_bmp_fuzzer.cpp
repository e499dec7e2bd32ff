// Fuzzes LoadBmpFile with arbitrary bytes. Whatever it accepts must be a
// consistent image, and writing that image and reading it back must give the
// same pixels and colour table.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/bmp_writer.h"
#include "core/image_store.h"

namespace {

// A file of its own for each fuzzing process, removed when it ends.
struct ScratchFile {
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrelo-fuzz-XXXXXX").string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) std::abort();
    ::close(descriptor);
    path = pattern;
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::filesystem::path path;
};

bool WriteAll(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratchInput, scratchOutput;
  const std::filesystem::path& input = scratchInput.path;
  const std::filesystem::path& output = scratchOutput.path;
  if (!WriteAll(input, data, size)) std::abort();

  ostrelo::ImageStore store;
  if (!ostrelo::LoadBmpFile(input, store)) {
    if (store.HasImage() || !store.pixels.empty()) std::abort();  // a refusal must leave nothing
    return 0;
  }
  const std::int64_t pixelCount = std::int64_t{store.Width()} * store.Height();
  if (store.Width() < 0 || store.Height() < 0 || static_cast<std::int64_t>(store.pixels.size()) != pixelCount) {
    std::abort();
  }

  const std::uint8_t noPixel = 0;
  const std::uint8_t* pixels = store.pixels.empty() ? &noPixel : store.pixels.data();
  if (!ostrelo::SaveBmpFile(pixels, store.palette.data(), store.Width(), store.Height(), 8, output)) {
    std::abort();
  }
  ostrelo::ImageStore reread;
  if (!ostrelo::LoadBmpFile(output, reread) || reread.pixels != store.pixels ||
      reread.palette != store.palette) {
    std::abort();
  }
  return 0;
}
