// Entry point of the desktop program. The command line is ignored: Qt takes
// its own options from it, and nothing else is read.
#include <QApplication>

#include "shell/skeleton_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ostrelo::CSkeletonApp app;
  if (!app.InitInstance()) return 1;
  return application.exec();
}
