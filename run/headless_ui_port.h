// A UiPort without a window: it records every request, for the tests and for
// ostrelo-batch, and answers the end message at once.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "run/ui_port.h"

namespace ostrelo {

// What the window would show after the requests so far, and how often it
// was asked to change.
struct HeadlessWindow {
  std::vector<UiState> statesShown;
  std::optional<UiState> state;  // the last one shown
  PictureSource source = PictureSource::Bmp8File;  // the picture's kind at that state
  std::optional<std::string> valueBoxText;
  bool progressDialogShown = false;
  bool templateShown = false;
  Template templateCells{};  // kept while hidden, like the dialog's cells
  std::vector<Template> templatesShown;
  std::int64_t invalidations = 0;
  std::int64_t redraws = 0;
  std::vector<std::string> endMessages;
  bool released = false;
};

class HeadlessUiPort : public UiPort {
 public:
  // `onInvalidate` runs on the calling thread after each InvalidateView is
  // recorded, outside the port's lock. A port given one records frames, so
  // it needs every publish.
  explicit HeadlessUiPort(std::function<void()> onInvalidate = {});

  void ShowState(UiState state, PictureSource source) override;
  void ShowThresholdValue(int value) override;
  void ShowProgressDialog(bool shown) override;
  void ShowTemplate(const std::optional<Template>& cells) override;
  void InvalidateView() override;
  bool NeedsEveryPublish() const override;
  void RedrawView() override;
  int ShowEndMessage(const std::string& text) override;
  void ReleaseWaiters() override;

  // A consistent copy of everything recorded so far.
  HeadlessWindow Window() const;

 private:
  mutable std::mutex mutex_;
  HeadlessWindow window_;
  std::function<void()> onInvalidate_;
};

}  // namespace ostrelo
