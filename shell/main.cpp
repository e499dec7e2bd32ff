// Entry point of the desktop program. Qt takes its own options from the
// command line; the first remaining argument names a file to open at start.
#include <QApplication>

#include "i18n/language.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"
#include "shell/temp_file_guard.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Spanish unless English was chosen; Qt's own texts (the file dialog, the
  // "OK" of the end message) follow, where Debian's Qt translations are installed.
  ostrelo::InstallCatalogues(ostrelo::RememberedLanguage());
  ostrelo::CSkeletonApp app;
  if (!app.InitInstance()) return 1;
  // Asked to end by a signal, it ends as Exit does, whatever dialog is open.
  ostrelo::QuitOnTerminatingSignals([&app] {
    app.MainFrame()->close();
    QApplication::exit(0);
  });
  app.OpenCommandLineFile(QApplication::arguments().mid(1));
  return application.exec();
}
