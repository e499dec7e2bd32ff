// Each run's state belongs to its own session: a worker still in its end
// message when the next run starts, or failing there, reaches nothing of the
// next run; and the run control keeps its threads apart without help from
// the port.
#include <gtest/gtest.h>

#include <new>
#include <random>

#include "run_rig.h"

namespace ostrelo::test {
namespace {

// A port that takes no lock and keeps only relaxed counts: whatever order
// the run control's threads need, it has to make itself, so ThreadSanitizer
// sees its races rather than the port's lock hiding them.
class LockFreePort : public UiPort {
 public:
  void ShowState(UiState, PictureSource) override { Count(looks_); }
  void ShowThresholdValue(int) override {}
  void ShowProgressDialog(bool) override {}
  void ShowTemplate(const std::optional<Template>&) override {}
  void InvalidateView() override {}
  bool NeedsEveryPublish() const override { return false; }
  void RedrawView() override {}
  int ShowEndMessage(const std::string&) override {
    Count(ends_);
    return 1;
  }
  void ReleaseWaiters() override {}

  int Ends() const { return ends_.load(std::memory_order_relaxed); }

 private:
  static void Count(std::atomic<int>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> looks_{0};
  std::atomic<int> ends_{0};
};

TEST(RunSession, RunsOneAfterAnotherStayApartWithAPortThatTakesNoLock) {
  RunRig<LockFreePort> rig;
  rig.run->KeepEveryFrame(true);
  ASSERT_TRUE(rig.Open(RandomBlobs(24, 30, 3)));
  std::mt19937 random(11);
  int runsEnded = 0;
  for (int command = 0; command < 400; ++command) {
    rig.run->SelectMethod(static_cast<int>(random() % 5));
    switch (random() % 6) {
      case 0:
      case 1: rig.run->OnStep(); break;
      case 2: rig.run->OnFastForward(); break;
      case 3: rig.run->OnStop(); break;
      case 4: rig.run->OnStepBack(); break;
      case 5:
        // A new run starts while the last one's worker may still be
        // returning from its end message.
        if (!rig.run->WaitUntilPausedOrEnded()) {
          ++runsEnded;
          rig.run->OnRestart();
          rig.run->OnStep();
        }
        break;
    }
  }
  while (rig.run->WaitUntilPausedOrEnded()) rig.run->OnFastForward();
  EXPECT_FALSE(rig.run->RanOutOfMemory());
  rig.run.reset();  // joins every worker
  EXPECT_GE(rig.port.Ends(), runsEnded);
}

// Holds the first end message until the test lets it go, and the second
// until the test lets that one go too; the first then fails as a message
// box can when memory runs out.
class OverlappingEndsPort : public HeadlessUiPort {
 public:
  int ShowEndMessage(const std::string& text) override {
    const int end = ends_.fetch_add(1);
    HeadlessUiPort::ShowEndMessage(text);
    if (end > 1) return 1;
    inMessage_[end].Set();
    release_[end].Wait();
    if (end == 0) throw std::bad_alloc();
    return 1;
  }
  void ReleaseWaiters() override {
    HeadlessUiPort::ReleaseWaiters();
    for (ManualResetEvent& release : release_) release.Set();
  }
  void WaitInMessage(int end) { inMessage_[end].Wait(); }
  void Release(int end) { release_[end].Set(); }

 private:
  std::atomic<int> ends_{0};
  ManualResetEvent inMessage_[2];
  ManualResetEvent release_[2];
};

TEST(RunSession, ALateWorkerFailingInItsEndMessageLeavesTheNextRunAlone) {
  const Reference first = RunReference(METHOD_STENTIFORD, kBlock);
  ASSERT_GT(first.publishes.size(), 1U);  // so the second run's count cannot be mistaken for it
  RunRig<OverlappingEndsPort> rig;
  ASSERT_TRUE(rig.Open(kBlock));
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  rig.run->OnFastForward();
  rig.port.WaitInMessage(0);  // the first run's worker sits in its end message
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());

  rig.run->SelectMethod(METHOD_ZHANG_SUEN);
  rig.run->OnRestart();
  rig.run->OnStep();
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());  // the second run, at its first pause
  rig.port.Release(0);  // the first worker's message fails now, for memory

  rig.run->OnStep();  // steps the second run: no third worker starts
  ASSERT_TRUE(rig.run->WaitUntilPausedOrEnded());
  EXPECT_EQ(rig.run->PublishCount(), 1);  // the second run's own, whatever the first made
  EXPECT_FALSE(rig.run->RanOutOfMemory());
  EXPECT_EQ(rig.Window().state, STATE_START);

  // The second run ends while the first's message may still be open: two
  // end messages at once.
  rig.run->OnFastForward();
  rig.port.WaitInMessage(1);
  EXPECT_FALSE(rig.run->WaitUntilPausedOrEnded());
  rig.port.Release(1);
  const Reference second = RunReference(METHOD_ZHANG_SUEN, Drawing(kBlock));
  EXPECT_EQ(rig.WorkingImage(), second.publishes.back());
  EXPECT_EQ(rig.run->MarkedPerPublish().size(), second.publishes.size());
  EXPECT_FALSE(rig.run->RanOutOfMemory());
  EXPECT_EQ(rig.Window().state, STATE_FINISHED);

  // And the run after them starts as any other.
  rig.run->OnRestart();
  rig.run->OnStep();
  EXPECT_TRUE(rig.run->WaitUntilPausedOrEnded());
  rig.run.reset();
  EXPECT_EQ(rig.Window().endMessages.size(), 3u);
}

}  // namespace
}  // namespace ostrelo::test
