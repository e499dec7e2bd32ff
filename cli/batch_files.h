// The files ostrelo-batch writes: the result, put in place only once it is
// complete, and one frame per published image.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "core/image_document.h"

namespace ostrelo {

// True when both names lead to the same file, or to the same place where
// neither exists yet.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// "no se puede escribir «FILE»: REASON", the reason taken from `error` (an
// errno value); without one (0), only the first part. `file` is looked at
// for what it is where that is the reason (a disk, a socket).
std::string CannotWrite(const std::filesystem::path& file, int error);

// Writes the working image with the display palette at `output`, as the
// window's save does: an 8-bit BMP, or a PNG for a name ending in ".png".
// `output` is either left as it was or replaced whole; an existing file keeps
// its permissions. Returns an error text, or nothing on success.
std::optional<std::string> WriteImageReplacing(const ImageDocument& document,
                                               const std::filesystem::path& output);

// The same for a file already made in memory (an animation, a PNG).
std::optional<std::string> WriteBytesReplacing(std::span<const std::uint8_t> bytes,
                                               const std::filesystem::path& output);

// Writes every published image as DIR/frame-000001.bmp, ... . Called on the
// worker thread; it keeps the first failure and writes nothing after it.
class FrameWriter {
 public:
  FrameWriter(const ImageDocument& document, std::filesystem::path directory,
              std::filesystem::path input);
  void WriteNext();
  std::optional<std::string> Failure() const;
  // Time spent writing, to keep file I/O out of the run's own time.
  std::chrono::steady_clock::duration TimeSpent() const;

 private:
  const ImageDocument& document_;
  const std::filesystem::path directory_;
  const std::filesystem::path input_;
  mutable std::mutex mutex_;
  std::int64_t written_ = 0;
  std::optional<std::string> failure_;
  std::chrono::steady_clock::duration timeSpent_{};
};

}  // namespace ostrelo
