// Signals reach the GUI thread through a pipe: a handler may only write to
// it. The path to remove lives in a fixed buffer, so a handler can unlink it
// without allocating.
#include "shell/temp_file_guard.h"

#include <QSocketNotifier>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ostrelo {
namespace {

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGINT};

char g_guardedPath[4096];
std::atomic<bool> g_guarded{false};
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_quitAsked{false};
QtMessageHandler g_previousHandler = nullptr;

void RemoveGuardedFile() {
  if (g_guarded.exchange(false)) ::unlink(g_guardedPath);
}

void OnTerminatingSignal(int signal) {
  if (g_quitAsked.exchange(true)) {
    // The window did not close after the first: end now, file removed.
    RemoveGuardedFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void OnAbort(int /*signal*/) {
  RemoveGuardedFile();
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

// Qt ends with a fatal message when the display goes away.
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) RemoveGuardedFile();
  if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

void GuardTempFile(const std::filesystem::path& path) {
  g_guarded = false;
  const std::string text = path.string();
  if (text.empty() || text.size() >= sizeof g_guardedPath) return;
  std::memcpy(g_guardedPath, text.c_str(), text.size() + 1);
  g_guarded = true;
}

void QuitOnTerminatingSignals(std::function<void()> quit) {
  if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
    char byte = 0;
    while (::read(g_signalPipe[0], &byte, 1) > 0) {
    }
    quit();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kTerminatingSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGABRT, OnAbort);
  g_previousHandler = qInstallMessageHandler(OnMessage);
}

}  // namespace ostrelo
