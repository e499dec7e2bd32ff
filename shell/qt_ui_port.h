// The run control's way into the Qt window.
//
// Every request is carried out on the GUI thread and is complete when the call
// returns; a call made on the GUI thread runs at once. A worker's call is
// posted to the GUI thread and the worker waits on a done flag, except an
// invalidation of the view, which is only posted: waiting for it would make
// the worker wait out any paint under way. The flag is
// not Qt's blocking connection on purpose: the GUI thread joins the worker
// when the window closes, and ReleaseWaiters must be able to free a worker
// whose request the GUI thread will never serve.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "run/ui_port.h"
#include "shell/state_look.h"

class QMessageBox;

namespace ostrelo {

class CMainFrame;

class QtUiPort final : public QObject, public UiPort {
  Q_OBJECT

 public:
  // Create on the GUI thread: that is where requests are carried out.
  explicit QtUiPort(CMainFrame& frame);
  ~QtUiPort() override;

  // The window's look of `state`, through ApplyLook.
  void ShowState(UiState state, PictureSource source) override;
  // Slider, then status text, then the five slot bindings in slot order.
  void ApplyLook(const StateLook& look);
  void ShowThresholdValue(int value) override;
  void ShowProgressDialog(bool shown) override;
  void ShowTemplate(const std::optional<Template>& cells) override;
  // Posted without waiting; at most one is pending at a time.
  void InvalidateView() override;
  bool NeedsEveryPublish() const override { return false; }
  void RedrawView() override;
  // A non-modal box above the main window, which stays usable. One box at a
  // time: a later end's box replaces it, answering it as OK. Returns 1 once
  // the box is closed so, 0 when the waiters were released first.
  int ShowEndMessage(const std::string& text) override;
  void ReleaseWaiters() override;

  // Runs `change` on the GUI thread and returns once it has run. True when it
  // ran; false when the waiters were released before it could.
  bool RunOnGuiThread(const std::function<void()>& change);

 signals:
  // On the GUI thread, just before the end message opens: the run has ended
  // and its history holds its last frame, so what shows the history can
  // catch up first.
  void RunEnding();

 private:
  struct Request {
    bool done = false;
    int result = 0;
  };

  bool OnGuiThread() const;
  bool Released();
  void Complete(const std::shared_ptr<Request>& request, int result);
  // Blocks until `request` is done or the waiters are released.
  void Await(const std::shared_ptr<Request>& request);
  QMessageBox* OpenEndMessage(const QString& text, const std::shared_ptr<Request>& closed);
  void CloseEndMessage();

  CMainFrame& m_frame;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_released = false;                          // under m_mutex
  QPointer<QMessageBox> m_endMessage;               // GUI thread only
  std::atomic<bool> m_invalidatePosted{false};
};

}  // namespace ostrelo
