// Entry point of the desktop program. Qt takes its own options from the
// command line; the first remaining argument names a file to open at start.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "shell/skeleton_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The program speaks Spanish: Qt's own texts (the file dialog, the "OK" of
  // the end message) too, where Debian's Qt translations are installed.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(&qtTexts);
  }
  ostrelo::CSkeletonApp app;
  if (!app.InitInstance()) return 1;
  app.OpenCommandLineFile(QApplication::arguments().mid(1));
  return application.exec();
}
