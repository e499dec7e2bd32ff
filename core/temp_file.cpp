// The temporary display file: its time-based name and its safe creation.
//
// The name is "Qorvex", the seconds since 1970 and the millisecond field, both
// in lower-case hex without leading zeros, and ".tmp". Anyone can guess such a
// name in a shared temporary directory, so the file is created exclusively
// and never through a symbolic link; on a clash the next name is taken.
#include "core/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>

namespace ostrelo {
namespace {

constexpr int kMaxNameAttempts = 100;

std::string Hex(std::uint64_t value) {
  char digits[16];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value, 16);
  return std::string(digits, result.ptr);
}

// "Qorvex...3e7.tmp" becomes "Qorvex...3e7-<attempt>.tmp".
std::filesystem::path NumberedName(const std::filesystem::path& path, int attempt) {
  std::filesystem::path name = path.stem();
  name += "-" + std::to_string(attempt);
  name += path.extension();
  return path.parent_path() / name;
}

std::filesystem::path TemporaryDirectory() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  // A TMPDIR naming no directory should not leave the view without a file.
  return error ? std::filesystem::path("/tmp") : directory;
}

}  // namespace

std::string TempBmpName(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(now);
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(now - seconds);
  return "Qorvex" + Hex(static_cast<std::uint64_t>(seconds.time_since_epoch().count())) +
         Hex(static_cast<std::uint64_t>(milliseconds.count())) + ".tmp";
}

std::filesystem::path MakeTempBmpPath() {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return TemporaryDirectory() / TempBmpName(std::chrono::system_clock::now());
}

std::filesystem::path CreateExclusiveTempFile(const std::filesystem::path& path) {
  if (path.empty()) return {};
  for (int attempt = 0; attempt < kMaxNameAttempts;) {
    const std::filesystem::path candidate = attempt == 0 ? path : NumberedName(path, attempt);
    const int descriptor =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      ::close(descriptor);
      return candidate;
    }
    if (errno == EINTR) continue;
    // Any existing entry, a symbolic link included, clashes; other errors
    // (no such directory, no permission) would fail for every name.
    if (errno != EEXIST) return {};
    ++attempt;
  }
  return {};
}

}  // namespace ostrelo
