// The temporary display file: its name, and creating and rewriting it safely.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrelo {

// "Qorvex" + seconds since 1970 in lower-case hex + the millisecond field in
// lower-case hex + ".tmp", without leading zeros.
std::string TempBmpName(std::chrono::system_clock::time_point now);

// The temporary directory (/tmp when TMPDIR names no directory) followed by
// TempBmpName of the current UTC time, taken after a 100 ms pause so that two
// views never get the same name.
std::filesystem::path MakeTempBmpPath();

// Creates a new empty file at `path` exclusively (never following a link),
// readable and writable by the owner only. On a clash with an existing name it
// tries the next name (a counter before ".tmp") and returns the path it made;
// an empty path when no file could be created.
std::filesystem::path CreateExclusiveTempFile(const std::filesystem::path& path);

}  // namespace ostrelo
