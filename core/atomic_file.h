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
// file gets `newFileMode` less the umask. A link at `target` to a regular
// file, or to nothing, is replaced, never followed. True only when the new
// content is in place; on failure `target` is as it was, nothing is left
// beside it, and errno says why (0 when `write` failed without saying).
//
// A target that is a named pipe or a character device, or a link to one, is
// not replaced but written through: opened as it is, with no temporary and
// no rename (a pipe without a reader fails with ENXIO rather than waiting).
// A block device, a socket or a folder is refused (ENOTSUP, ENXIO, EISDIR).
bool ReplaceFile(const std::filesystem::path& target, const ContentWriter& write, mode_t newFileMode = 0666);

// While deferred, ReplaceFile syncs neither the file nor its folder: a
// program writing many files makes them last all at once, with
// SyncFileSystemOf, instead of waiting for the disk at every file. A crash
// before that sync may leave a replaced file empty or cut short. The setting
// is the whole process's; ostrelo-batch sets it before its jobs start.
void SetFileSyncDeferred(bool deferred);
// Writes out everything the file system holding `folder` keeps in memory;
// false when it could not.
bool SyncFileSystemOf(const std::filesystem::path& folder);

// Writes every byte of `data`, resuming after short writes.
bool WriteAllBytes(int descriptor, const void* data, std::size_t size);

}  // namespace ostrelo
