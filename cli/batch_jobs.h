// Many files in one call of ostrelo-batch: every INPUT run on its own, a few
// at a time, each result written into the output folder under its input's
// name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "cli/batch_options.h"
#include "core/json_writer.h"

namespace ostrelo {

// Where one file's run writes its messages and figures.
struct FileRunIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

// Runs one INPUT into one OUTPUT, as a single call of the program would;
// returns its exit status.
using FileRunner = std::function<int(const BatchOptions& oneFile, const FileRunIo& io)>;

// The output of `input` in `outDir`: the input's file name without its last
// extension, then ".bmp".
std::filesystem::path OutputNameFor(const std::filesystem::path& input, const std::filesystem::path& outDir);

// An open JSON object naming `oneFile`'s input and output: the start of its
// line in --stats.
JsonWriter FileFields(const BatchOptions& oneFile);

// Runs every input of `options` (which has an output folder) through
// `runOne`, `options.jobs` at a time, and reports on the program's standard
// streams. Exit status: 0 when every file was written or skipped, 1 when any
// failed, 2 when two inputs would write the same output.
int RunBatchJobs(const BatchOptions& options, const FileRunner& runOne);

}  // namespace ostrelo
