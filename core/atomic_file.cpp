// The one way files are written: created beside the target, filled and
// synced through the same descriptor, renamed over the target, folder synced.
//
// Why each step: the exclusive creation means no one else's file (or link)
// is ever written into; working on the descriptor from creation to rename
// means no one can swap the name in between; the file's sync before the
// rename means a crash leaves either the old content or the new, and the
// folder's sync makes the rename itself last. The folder is opened once and
// every name is taken relative to it, so a folder renamed meanwhile cannot
// send the pieces to two places.
//
// A pipe or a character device is a stream, not a file to keep: renaming a
// file over it would take its place (as root, over /dev/null), so its
// content is written through it instead. A block device holds a disk: never
// written. A socket cannot be opened at all.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNameAttempts = 100;

std::atomic<bool> syncDeferred{false};

// Closes the descriptor it holds when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }
  bool Valid() const { return descriptor_ >= 0; }
  // A failing close can be the first report of a write that did not land.
  bool Close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

// How a target that exists is treated.
enum class TargetKind { Replaced, WrittenThrough, Refused };

// By what is at the name (a link followed only to see where it leads);
// `refusal` is the errno of a refused kind.
TargetKind KindOf(int folder, const std::string& name, int& refusal) {
  struct stat entry {};
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return TargetKind::Replaced;
  if (S_ISLNK(entry.st_mode) && ::fstatat(folder, name.c_str(), &entry, 0) != 0) {
    return TargetKind::Replaced;  // a link to nothing
  }
  if (S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) return TargetKind::Replaced;
  if (S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode)) return TargetKind::WrittenThrough;
  refusal = S_ISDIR(entry.st_mode) ? EISDIR : S_ISSOCK(entry.st_mode) ? ENXIO : ENOTSUP;
  return TargetKind::Refused;
}

// The longest name the folder takes.
std::size_t NameLimit(int folder) {
  const long limit = ::fpathconf(folder, _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// `name` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string Shortened(const std::string& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// ".NAME.<pid>-<n>.partial" in the folder, created exclusively, with NAME
// shortened where the whole would pass the folder's limit; the name made,
// or an empty one.
std::string CreatePartial(int folder, const std::string& targetName, mode_t mode, int& descriptor) {
  const std::string tail = "." + std::to_string(::getpid()) + "-";
  constexpr std::size_t kCounterAndSuffix = 2 + sizeof ".partial" - 1;  // up to "99.partial"
  const std::size_t limit = NameLimit(folder);
  const std::size_t room = limit > 1 + tail.size() + kCounterAndSuffix ? limit - 1 - tail.size() - kCounterAndSuffix : 0;
  const std::string stem = "." + Shortened(targetName, room) + tail;
  for (int attempt = 0; attempt < kMaxNameAttempts;) {
    std::string name = stem + std::to_string(attempt) + ".partial";
    descriptor = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) return name;
    if (errno == EINTR) continue;
    if (errno != EEXIST) return {};
    ++attempt;
  }
  errno = EEXIST;
  return {};
}

// The permissions of a regular file at the name, if there is one.
bool ExistingMode(int folder, const std::string& name, mode_t& mode) {
  struct stat existing {};
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(existing.st_mode)) {
    return false;
  }
  mode = existing.st_mode & 07777;
  return true;
}

// Fails with errno kept from the failure, after `cleanUp`.
template <typename CleanUp>
bool FailKeepingReason(int reason, CleanUp cleanUp) {
  cleanUp();
  errno = reason;
  return false;
}

// Writes into the pipe or device at the name. Opened without waiting, so a
// pipe nobody reads fails at once; then written as any file. Whatever was
// swapped in at the name since it was looked at is refused.
bool WriteThrough(int folder, const std::string& name, const ContentWriter& write) {
  Descriptor stream(::openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!stream.Valid()) return false;
  struct stat opened {};
  if (::fstat(stream.Get(), &opened) != 0) return false;
  if (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode)) {
    errno = EAGAIN;  // no longer a stream: ask again
    return false;
  }
  const int flags = ::fcntl(stream.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(stream.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  errno = 0;
  if (!write(stream.Get())) return false;
  return stream.Close();
}

}  // namespace

bool WriteAllBytes(int descriptor, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void SetFileSyncDeferred(bool deferred) { syncDeferred.store(deferred); }

bool SyncFileSystemOf(const fs::path& folder) {
  Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#if defined(__linux__)
  return opened.Valid() && ::syncfs(opened.Get()) == 0;
#else
  ::sync();  // no call for one file system: all of them
  return opened.Valid();
#endif
}

bool ReplaceFile(const fs::path& target, const ContentWriter& write, mode_t newFileMode) {
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == ".." || !write) {
    errno = EINVAL;
    return false;
  }
  const fs::path folderPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return false;

  int refusal = 0;
  switch (KindOf(folder.Get(), name, refusal)) {
    case TargetKind::WrittenThrough:
      return WriteThrough(folder.Get(), name, write);
    case TargetKind::Refused:
      errno = refusal;
      return false;
    case TargetKind::Replaced:
      break;
  }

  mode_t keptMode = 0;
  const bool keepMode = ExistingMode(folder.Get(), name, keptMode);
  int created = -1;
  const std::string partial = CreatePartial(folder.Get(), name, keepMode ? 0600 : newFileMode, created);
  if (partial.empty()) return false;
  Descriptor file(created);
  const auto removePartial = [&] { ::unlinkat(folder.Get(), partial.c_str(), 0); };
  const bool deferred = syncDeferred.load();
  errno = 0;
  if (!write(file.Get())) return FailKeepingReason(errno, removePartial);
  if ((keepMode && ::fchmod(file.Get(), keptMode) != 0) || (!deferred && ::fsync(file.Get()) != 0) ||
      !file.Close()) {
    return FailKeepingReason(errno, removePartial);
  }
  // rename() swaps the names at once and replaces a link, not what it points to.
  if (::renameat(folder.Get(), partial.c_str(), folder.Get(), name.c_str()) != 0) {
    return FailKeepingReason(errno, removePartial);
  }
  // The new content is in place; a failing folder sync only means the
  // rename may not survive a crash, which the caller cannot mend.
  if (!deferred) ::fsync(folder.Get());
  return true;
}

}  // namespace ostrelo
