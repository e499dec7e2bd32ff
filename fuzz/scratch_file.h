// A scratch file per fuzzing process, for the code under test that reads
// files: each input is written over it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ostrelo::fuzz {

// In memory where the system offers it: on a disk, truncating and rewriting
// the same file costs milliseconds, thirty times the rest of an input.
inline std::filesystem::path ScratchFolder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Made with a unique name, removed when the process ends.
struct ScratchFile {
  ScratchFile() {
    std::string pattern = (ScratchFolder() / "ostrelo-fuzz-XXXXXX").string();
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

}  // namespace ostrelo::fuzz
