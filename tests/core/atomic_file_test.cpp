// ReplaceFile: the target is either the old file or the whole new one, the
// content goes through the descriptor it was created with, permissions are
// kept, links are replaced and never followed, and nothing is left beside
// the target after a failure.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

}  // namespace
}  // namespace ostrelo
