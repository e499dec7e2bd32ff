// QtUiPort: carries the run control's window requests out on the GUI thread.
//
// A request from another thread is posted to this object's thread and the
// caller waits until the GUI thread marks it done. ReleaseWaiters wakes every
// waiter and makes later requests return at once; a request that reaches the
// GUI thread after the release is dropped, since the window is going away.
#include "shell/qt_ui_port.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/progress_dialog.h"
#include "shell/window_placement.h"

namespace ostrelo {

namespace {

// The end box's answer, the value of the one OK button it has.
constexpr int kEndMessageClosed = 1;
constexpr int kNotShown = 0;

}  // namespace

QtUiPort::QtUiPort(CMainFrame& frame) : m_frame(frame) {}

// Queued requests die with this object; a worker that still waits is freed.
QtUiPort::~QtUiPort() { ReleaseWaiters(); }

void QtUiPort::ShowState(UiState state, PictureSource source) {
  if (const StateLook* look = LookOf(state, source)) ApplyLook(*look);
}

void QtUiPort::ApplyLook(const StateLook& look) {
  RunOnGuiThread([this, look] { m_frame.ApplyLook(look); });
}

void QtUiPort::ShowThresholdValue(int value) {
  RunOnGuiThread([this, value] { m_frame.ShowThresholdValue(value); });
}

void QtUiPort::ShowProgressDialog(bool shown) {
  RunOnGuiThread([this, shown] {
    CProgressDialog& dialog = m_frame.ProgressDialog();
    if (shown) {
      dialog.ShowForRun(PictureAreaOf(m_frame.View()));
    } else {
      dialog.hide();
    }
  });
}

void QtUiPort::ShowTemplate(const std::optional<Template>& cells) {
  RunOnGuiThread([this, cells] { m_frame.ProgressDialog().ShowTemplate(cells); });
}

void QtUiPort::InvalidateView() {
  if (OnGuiThread()) {
    if (!Released()) m_frame.View().InvalidateImage();
    return;
  }
  // One posted request serves every invalidation made before it runs: the
  // paint it causes reads the working image as it is by then. The request is
  // addressed to this port, so Qt drops it if the port, which the frame
  // destroys before the view, is gone first.
  if (m_invalidatePosted.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_invalidatePosted.store(false);
        if (!Released()) m_frame.View().InvalidateImage();
      },
      Qt::QueuedConnection);
}

void QtUiPort::RedrawView() {
  RunOnGuiThread([this] { m_frame.View().RedrawNow(); });
}

int QtUiPort::ShowEndMessage(const std::string& text) {
  const QString message = QCoreApplication::translate("RunControl", text.c_str());
  auto closed = std::make_shared<Request>();
  if (OnGuiThread()) {
    if (Released()) return kNotShown;
    // Nothing to block on here: wait in a local loop so the window stays alive.
    QEventLoop loop;
    QMessageBox* box = OpenEndMessage(message, closed);
    connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    loop.exec();
  } else {
    QMetaObject::invokeMethod(
        this,
        [this, message, closed] {
          if (Released()) {
            Complete(closed, kNotShown);
          } else {
            OpenEndMessage(message, closed);
          }
        },
        Qt::QueuedConnection);
    Await(closed);
  }
  std::lock_guard lock(m_mutex);
  return closed->done ? closed->result : kNotShown;
}

void QtUiPort::ReleaseWaiters() {
  {
    std::lock_guard lock(m_mutex);
    m_released = true;
  }
  m_changed.notify_all();
  if (OnGuiThread()) {
    CloseEndMessage();
  } else {
    QMetaObject::invokeMethod(this, [this] { CloseEndMessage(); }, Qt::QueuedConnection);
  }
}

bool QtUiPort::RunOnGuiThread(const std::function<void()>& change) {
  if (OnGuiThread()) {
    if (Released()) return false;
    change();
    return true;
  }
  auto request = std::make_shared<Request>();
  QMetaObject::invokeMethod(
      this,
      [this, change, request] {
        const bool serve = !Released();
        if (serve) change();
        Complete(request, serve ? 1 : 0);
      },
      Qt::QueuedConnection);
  Await(request);
  std::lock_guard lock(m_mutex);
  return request->done && request->result == 1;
}

bool QtUiPort::OnGuiThread() const { return QThread::currentThread() == thread(); }

bool QtUiPort::Released() {
  std::lock_guard lock(m_mutex);
  return m_released;
}

void QtUiPort::Complete(const std::shared_ptr<Request>& request, int result) {
  {
    std::lock_guard lock(m_mutex);
    request->done = true;
    request->result = result;
  }
  m_changed.notify_all();
}

void QtUiPort::Await(const std::shared_ptr<Request>& request) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return request->done || m_released; });
}

QMessageBox* QtUiPort::OpenEndMessage(const QString& text, const std::shared_ptr<Request>& closed) {
  // Boxes that piled up went unread; the one before is answered as its OK would.
  if (m_endMessage) m_endMessage->accept();
  emit RunEnding();
  // The main window as parent keeps the box above it; non-modal, it blocks
  // nothing. An end is news, not a warning: the information icon.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Ostrelo"), text,
                              QMessageBox::Ok, &m_frame);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  // Closed by ReleaseWaiters, the box was not answered by the user.
  connect(box, &QMessageBox::finished, this,
          [this, closed] { Complete(closed, Released() ? kNotShown : kEndMessageClosed); });
  m_endMessage = box;
  box->show();
  return box;
}

void QtUiPort::CloseEndMessage() {
  if (m_endMessage) m_endMessage->close();
}

}  // namespace ostrelo
