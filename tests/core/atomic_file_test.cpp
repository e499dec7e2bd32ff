// ReplaceFile: the target is either the old file or the whole new one, the
// content goes through the descriptor it was created with, permissions are
// kept, links are replaced and never followed, nothing is left beside the
// target after a failure, and pipes and devices are written through or
// refused, never replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "bmp_test_files.h"
#include "core/atomic_file.h"

namespace ostrelo {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

ContentWriter Writes(const Bytes& bytes) {
  return [bytes](int descriptor) { return WriteAllBytes(descriptor, bytes.data(), bytes.size()); };
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ReplaceFileTest : public testing::Test {
 protected:
  std::ptrdiff_t EntriesInFolder() const {
    return std::distance(fs::directory_iterator(scratch_.Path()), fs::directory_iterator());
  }

  test::ScratchDir scratch_;
};

TEST_F(ReplaceFileTest, ANewFileGetsTheContentAndTheModeLessTheUmask) {
  const mode_t mask = ::umask(022);
  const auto path = scratch_ / "new.bin";
  EXPECT_TRUE(ReplaceFile(path, Writes({1, 2, 3})));
  EXPECT_TRUE(ReplaceFile(scratch_ / "private.bin", Writes({4}), 0600));
  ::umask(mask);
  EXPECT_EQ(test::ReadBytes(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(ModeOf(scratch_ / "private.bin"), 0600u);
  EXPECT_EQ(EntriesInFolder(), 2);
}

// The writer fills a new file, not the target: while it writes, the target
// still holds its old content, and afterwards the target is that new file
// with the old file's permissions.
TEST_F(ReplaceFileTest, AnExistingFileIsReplacedWholeAndKeepsItsPermissions) {
  const auto path = scratch_ / "kept.bin";
  test::WriteBytes(path, Bytes(5000, 0xEE));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  struct stat written {};
  const bool replaced = ReplaceFile(path, [&](int descriptor) {
    EXPECT_EQ(test::ReadBytes(path), Bytes(5000, 0xEE));
    return WriteAllBytes(descriptor, "ab", 2) && ::fstat(descriptor, &written) == 0;
  });
  ASSERT_TRUE(replaced);
  EXPECT_EQ(test::ReadBytes(path), (Bytes{'a', 'b'}));
  EXPECT_EQ(ModeOf(path), 0640u);
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, written.st_ino);
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheTargetAsItWasAndNothingBeside) {
  const auto existing = scratch_ / "existing.bin";
  test::WriteBytes(existing, {7, 7});
  const ContentWriter halfThenFail = [](int descriptor) { return WriteAllBytes(descriptor, "half", 4) && false; };
  EXPECT_FALSE(ReplaceFile(existing, halfThenFail));
  EXPECT_FALSE(ReplaceFile(scratch_ / "absent.bin", halfThenFail));
  EXPECT_EQ(test::ReadBytes(existing), (Bytes{7, 7}));
  EXPECT_FALSE(fs::exists(scratch_ / "absent.bin"));
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(ReplaceFileTest, ALinkIsReplacedNeverFollowed) {
  const auto linked = scratch_ / "linked.txt";
  test::WriteBytes(linked, {'k', 'e', 'e', 'p'});
  fs::create_symlink(linked, scratch_ / "link.bin");
  fs::create_symlink(scratch_ / "nowhere", scratch_ / "dangling.bin");
  EXPECT_TRUE(ReplaceFile(scratch_ / "link.bin", Writes({9})));
  EXPECT_TRUE(ReplaceFile(scratch_ / "dangling.bin", Writes({8})));
  EXPECT_EQ(test::ReadBytes(linked), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(scratch_ / "nowhere"));
  for (const char* name : {"link.bin", "dangling.bin"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch_ / name))) << name;
  }
}

TEST_F(ReplaceFileTest, RefusesFoldersMissingFoldersAndEmptyNames) {
  fs::create_directory(scratch_ / "folder.bin");
  for (const fs::path& target : {scratch_ / "folder.bin", scratch_ / "missing" / "x.bin", fs::path(), scratch_.Path() / ""}) {
    EXPECT_FALSE(ReplaceFile(target, Writes({1}))) << target;
  }
  EXPECT_TRUE(fs::is_empty(scratch_ / "folder.bin"));
  EXPECT_EQ(EntriesInFolder(), 1);
}

// Deferring the syncs changes when the data reaches the disk, not what a
// replace does: the whole new file in place, a failure leaving the old one.
TEST_F(ReplaceFileTest, DeferredSyncsReplaceAsBeforeAndOneSyncOfTheFileSystemFollows) {
  const auto path = scratch_ / "deferred.bin";
  test::WriteBytes(path, Bytes(10, 0xEE));
  SetFileSyncDeferred(true);
  const bool replaced = ReplaceFile(path, Writes({7, 8}));
  const bool failed = ReplaceFile(path, [](int) { return false; });
  SetFileSyncDeferred(false);
  EXPECT_TRUE(replaced);
  EXPECT_FALSE(failed);
  EXPECT_EQ(test::ReadBytes(path), (Bytes{7, 8}));
  EXPECT_EQ(EntriesInFolder(), 1);
  EXPECT_TRUE(SyncFileSystemOf(scratch_.Path()));
  EXPECT_FALSE(SyncFileSystemOf(scratch_ / "missing"));
}

TEST_F(ReplaceFileTest, SaysWhyItFailed) {
  EXPECT_FALSE(ReplaceFile(scratch_ / "missing" / "x.bin", Writes({1})));
  EXPECT_EQ(errno, ENOENT);
  fs::create_directory(scratch_ / "folder.bin");
  EXPECT_FALSE(ReplaceFile(scratch_ / "folder.bin", Writes({1})));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(ReplaceFile(scratch_ / "quiet.bin", [](int) { return false; }));
  EXPECT_EQ(errno, 0);  // the writer said nothing
}

TEST_F(ReplaceFileTest, ANameNearTheLimitIsWrittenThroughAShorterTemporary) {
  for (const std::size_t length : {200u, 240u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".bin";
    ASSERT_TRUE(ReplaceFile(scratch_ / name, Writes({5, 6}))) << length;
    EXPECT_EQ(test::ReadBytes(scratch_ / name), (Bytes{5, 6}));
    fs::remove(scratch_ / name);
  }
  // Cut between whole characters: "ñ" is two bytes.
  std::string spanish;
  while (spanish.size() < 250) spanish += "ñ";
  ASSERT_TRUE(ReplaceFile(scratch_ / spanish, Writes({7})));
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(ReplaceFileTest, APipeIsWrittenThroughWhileSomeoneReads) {
  const fs::path pipe = scratch_ / "pipe.bin";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::future<Bytes> read = std::async(std::launch::async, [&pipe] { return test::ReadBytes(pipe); });
  // The reader may not have opened the pipe yet: then the write is refused at once.
  bool written = false;
  while (!written) {
    written = ReplaceFile(pipe, Writes({1, 2, 3}));
    if (!written) {
      ASSERT_EQ(errno, ENXIO);
    }
  }
  EXPECT_EQ(read.get(), (Bytes{1, 2, 3}));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(ReplaceFileTest, APipeNobodyReadsIsRefusedWithoutWaiting) {
  const fs::path pipe = scratch_ / "pipe.bin";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, scratch_ / "to-pipe.bin");
  for (const fs::path& target : {pipe, scratch_ / "to-pipe.bin"}) {
    EXPECT_FALSE(ReplaceFile(target, Writes({1})));
    EXPECT_EQ(errno, ENXIO);
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scratch_ / "to-pipe.bin")));
  EXPECT_EQ(EntriesInFolder(), 2);
}

// Devices made in the scratch folder with the numbers of /dev/null, /dev/full
// and a loop disk; making them needs root.
struct DeviceCase {
  const char* name;
  mode_t kind;
  unsigned major;
  unsigned minor;
  bool written;
  int reason;
};

TEST_F(ReplaceFileTest, ADeviceIsWrittenThroughOrRefusedNeverReplaced) {
  const DeviceCase cases[] = {
      {"null.bin", S_IFCHR, 1, 3, true, 0},
      {"full.bin", S_IFCHR, 1, 7, false, ENOSPC},
      {"disk.bin", S_IFBLK, 7, 0, false, ENOTSUP},
  };
  for (const DeviceCase& c : cases) {
    const fs::path device = scratch_ / c.name;
    if (::mknod(device.c_str(), c.kind | 0600, makedev(c.major, c.minor)) != 0) {
      GTEST_SKIP() << "making a device needs root";
    }
    errno = 0;
    EXPECT_EQ(ReplaceFile(device, Writes({1, 2})), c.written) << c.name;
    if (!c.written) {
      EXPECT_EQ(errno, c.reason) << c.name;
    }
    struct stat after {};
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, c.kind) << c.name;
    EXPECT_EQ(after.st_rdev, makedev(c.major, c.minor)) << c.name;
  }
  EXPECT_EQ(EntriesInFolder(), 3);
}

}  // namespace
}  // namespace ostrelo
