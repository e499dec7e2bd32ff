// The page's UiPort: the run's worker only leaves word here; the page reads
// it on its own frame clock, so the worker never waits for the page.
#pragma once

#include <atomic>

#include "run/ui_port.h"

namespace ostrelo {

class WebUiPort : public UiPort {
 public:
  // The page gives each state its look from its own texts.
  void ShowState(UiState, PictureSource) override {}
  void ShowThresholdValue(int) override {}
  void ShowProgressDialog(bool) override {}
  void ShowTemplate(const std::optional<Template>&) override {}
  void InvalidateView() override {}
  bool NeedsEveryPublish() const override { return false; }
  void RedrawView() override {}
  int ShowEndMessage(const std::string&) override {
    ended_.store(true);
    return 1;
  }
  void ReleaseWaiters() override {}

  // The current run has reached its end message.
  bool RunEnded() const { return ended_.load(); }
  void ForgetRunEnd() { ended_.store(false); }

 private:
  std::atomic<bool> ended_{false};
};

}  // namespace ostrelo
