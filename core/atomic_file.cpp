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

// ".NAME.<pid>-<n>.partial" in the folder, created exclusively; the name
// made, or an empty one.
std::string CreatePartial(int folder, const std::string& targetName, mode_t mode, int& descriptor) {
  const std::string stem = "." + targetName + "." + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kMaxNameAttempts;) {
    std::string name = stem + std::to_string(attempt) + ".partial";
    descriptor = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) return name;
    if (errno == EINTR) continue;
    if (errno != EEXIST) return {};
    ++attempt;
  }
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
  if (name.empty() || name == "." || name == ".." || !write) return false;
  const fs::path folderPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return false;

  mode_t keptMode = 0;
  const bool keepMode = ExistingMode(folder.Get(), name, keptMode);
  int created = -1;
  const std::string partial = CreatePartial(folder.Get(), name, keepMode ? 0600 : newFileMode, created);
  if (partial.empty()) return false;
  Descriptor file(created);
  const bool deferred = syncDeferred.load();
  const bool whole = write(file.Get()) && (!keepMode || ::fchmod(file.Get(), keptMode) == 0) &&
                     (deferred || ::fsync(file.Get()) == 0);
  // rename() swaps the names at once and replaces a link, not what it points to.
  if (file.Close() && whole && ::renameat(folder.Get(), partial.c_str(), folder.Get(), name.c_str()) == 0) {
    // The new content is in place; a failing folder sync only means the
    // rename may not survive a crash, which the caller cannot mend.
    if (!deferred) ::fsync(folder.Get());
    return true;
  }
  ::unlinkat(folder.Get(), partial.c_str(), 0);
  return false;
}

}  // namespace ostrelo
