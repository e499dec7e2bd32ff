// The recording UiPort: each request updates the recorded window under one
// lock, since the worker and the caller's thread both make requests.
#include "run/headless_ui_port.h"

#include <utility>

namespace ostrelo {

// An empty `onInvalidate` is valid: InvalidateView then only counts, and NeedsEveryPublish answers
// false.
HeadlessUiPort::HeadlessUiPort(std::function<void()> onInvalidate)
    : onInvalidate_(std::move(onInvalidate)) {}

void HeadlessUiPort::ShowState(UiState state, PictureSource source) {
  std::lock_guard lock(mutex_);
  window_.statesShown.push_back(state);
  window_.state = state;
  window_.source = source;
}

void HeadlessUiPort::ShowThresholdValue(int value) {
  std::lock_guard lock(mutex_);
  window_.valueBoxText = std::to_string(value);
}

void HeadlessUiPort::ShowProgressDialog(bool shown) {
  std::lock_guard lock(mutex_);
  window_.progressDialogShown = shown;
}

void HeadlessUiPort::ShowTemplate(const std::optional<Template>& cells) {
  std::lock_guard lock(mutex_);
  window_.templateShown = cells.has_value();
  // A nullopt hides the template but leaves `templateCells` as they were and adds nothing to
  // `templatesShown`.
  if (cells) {
    window_.templateCells = *cells;
    window_.templatesShown.push_back(*cells);
  }
}

void HeadlessUiPort::InvalidateView() {
  {
    // The inner scope frees the mutex before the callback runs: a callback that calls Window()
    // would otherwise lock it twice on one thread.
    std::lock_guard lock(mutex_);
    ++window_.invalidations;
  }
  if (onInvalidate_) onInvalidate_();
}

// Read without the lock, since the callback is set only in the constructor. RunControl asks once,
// in WorkerBegin; true keeps fast forward from leaving publishes unshown.
bool HeadlessUiPort::NeedsEveryPublish() const { return static_cast<bool>(onInvalidate_); }

void HeadlessUiPort::RedrawView() {
  std::lock_guard lock(mutex_);
  ++window_.redraws;
}

int HeadlessUiPort::ShowEndMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  window_.endMessages.push_back(text);
  return 1;  // the box's OK
}

void HeadlessUiPort::ReleaseWaiters() {
  std::lock_guard lock(mutex_);
  // No call here blocks, so there is nobody to wake and the request is only recorded.
  window_.released = true;
}

HeadlessWindow HeadlessUiPort::Window() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released.
  return window_;
}

}  // namespace ostrelo
