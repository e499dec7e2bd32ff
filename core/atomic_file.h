// Replacing a file in one step, so that it is always either the old file or
// the complete new one, never a half-written mix.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace ostrelo {

// Writes the whole content through the descriptor it is handed; false when
// any byte could not be written.
using ContentWriter = std::function<bool(int descriptor)>;

// Creates a new file exclusively in `target`'s folder, has `write` fill it
// through that one descriptor, syncs it, renames it over `target` and syncs
// the folder. The file is never opened again by name between creation and
// rename. A regular file at `target` keeps its permissions; otherwise the
// file gets `newFileMode` less the umask. A link at `target` is replaced,
// never followed. True only when the new content is in place; on failure
// `target` is as it was and nothing is left beside it.
bool ReplaceFile(const std::filesystem::path& target, const ContentWriter& write, mode_t newFileMode = 0666);

// Writes every byte of `data`, resuming after short writes.
bool WriteAllBytes(int descriptor, const void* data, std::size_t size);

}  // namespace ostrelo
