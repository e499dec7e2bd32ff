// The temporary file's name from the clock, its place in the temporary
// directory, and its exclusive, link-proof creation.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "bmp_test_files.h"
#include "core/temp_file.h"

namespace ostrelo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Both numbers are written without padding: 1'700'000'000 is 6553f100 and 999 is 3e7, but 5 ms
// adds a single 5.
struct NameCase {
  std::chrono::seconds seconds;
  std::chrono::microseconds fraction;
  const char* name;
};

const NameCase kNameCases[] = {
    {1'700'000'000s, 999ms, "Qorvex6553f1003e7.tmp"},
    {1'700'000'000s, 5ms, "Qorvex6553f1005.tmp"},
    {1'700'000'000s, 0ms, "Qorvex6553f1000.tmp"},
    {1'700'000'000s, 999'999us, "Qorvex6553f1003e7.tmp"},  // microseconds are dropped
    {0s, 0ms, "Qorvex00.tmp"},
    {16s, 16ms, "Qorvex1010.tmp"},
    {std::chrono::seconds(0xFFFFFFFF), 255ms, "Qorvexffffffffff.tmp"},
};

TEST(TempBmpNameTest, SecondsThenMillisecondsInLowerCaseHex) {
  for (const NameCase& row : kNameCases) {
    EXPECT_EQ(TempBmpName(Clock::time_point(row.seconds + row.fraction)), row.name);
  }
}

// Sets TMPDIR for one test and restores it after.
class TmpdirOverride {
 public:
  explicit TmpdirOverride(const std::string& value) {
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirOverride() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

// True when `name` is the name of some millisecond between `from` and `to`.
bool NamedWithin(const std::string& name, Clock::time_point from, Clock::time_point to) {
  // Starting on a whole millisecond keeps the last one in reach. From 10.9 ms to 11.2 ms this
  // tries 10 and 11; stepping from 10.9 would try 10 and then jump past the end.
  for (auto t = std::chrono::floor<std::chrono::milliseconds>(from); t <= to; t += 1ms) {
    if (TempBmpName(t) == name) return true;
  }
  return false;
}

TEST(MakeTempBmpPathTest, NamesTheCurrentTimeInTheTemporaryDirectory) {
  test::ScratchDir scratch;
  // Declared after the scratch directory and so destroyed before it, which puts TMPDIR back first.
  TmpdirOverride tmpdir(scratch.Path().string());
  // MakeTempBmpPath reads the clock itself, so two readings around the call bound the names it may
  // give.
  const auto before = Clock::now();
  const std::filesystem::path path = MakeTempBmpPath();
  const auto after = Clock::now();
  EXPECT_EQ(path.parent_path(), scratch.Path());
  EXPECT_TRUE(NamedWithin(path.filename().string(), before, after)) << path;
}

TEST(MakeTempBmpPathTest, FallsBackToTmpWhenTmpdirIsNoDirectory) {
  TmpdirOverride tmpdir("/nonexistent/ostrelo");
  EXPECT_EQ(MakeTempBmpPath().parent_path(), "/tmp");
}

class CreateExclusiveTempFileTest : public testing::Test {
 protected:
  test::ScratchDir scratch_;
  // Built from scratch_, so it must stay declared after it.
  const std::filesystem::path wanted_ = scratch_ / "Qorvex6553f1003e7.tmp";
};

TEST_F(CreateExclusiveTempFileTest, CreatesAnEmptyOwnerOnlyFile) {
  ASSERT_EQ(CreateExclusiveTempFile(wanted_), wanted_);
  struct stat info {};
  // lstat does not follow links, so a link at the path would fail the regular-file check instead
  // of passing for its target.
  ASSERT_EQ(::lstat(wanted_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
}

TEST_F(CreateExclusiveTempFileTest, TakesTheNextNameOnEveryClash) {
  test::WriteBytes(wanted_, {'o', 'l', 'd'});
  EXPECT_EQ(CreateExclusiveTempFile(wanted_), scratch_ / "Qorvex6553f1003e7-1.tmp");
  // The first call left its -1 file in place, so this one meets two taken names and goes on to -2.
  // The old bytes must survive both calls.
  EXPECT_EQ(CreateExclusiveTempFile(wanted_), scratch_ / "Qorvex6553f1003e7-2.tmp");
  EXPECT_EQ(test::ReadBytes(wanted_), (test::Bytes{'o', 'l', 'd'}));
}

TEST_F(CreateExclusiveTempFileTest, ALinkAtTheNameIsAClashNeverFollowed) {
  const auto target = scratch_ / "victim";
  std::filesystem::create_symlink(target, wanted_);  // dangling: creating through it would make `target`
  EXPECT_EQ(CreateExclusiveTempFile(wanted_), scratch_ / "Qorvex6553f1003e7-1.tmp");
  // exists() follows links, so it turns true if anything was created at the far end of the link.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CreateExclusiveTempFileTest, GivesAnEmptyPathWhenNothingCanBeCreated) {
  // A missing directory is no name clash and no numbered name could cure it, so the call has to
  // give up with an empty path.
  EXPECT_TRUE(CreateExclusiveTempFile(scratch_ / "missing" / "x.tmp").empty());
  EXPECT_TRUE(CreateExclusiveTempFile({}).empty());
}

}  // namespace
}  // namespace ostrelo
