// Ver > "Idioma / Language": Spanish at first, English chosen and remembered
// for the next start, and a window started in English speaking it throughout:
// menus, status texts, dialogs, the image reader's messages and Qt's own texts.
#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QLocale>
#include <QtTest>

#include "i18n/language.h"
#include "shell/image_view.h"
#include "shell_fixtures.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

// Checks which interface language is stored, which one a window speaks, and how Qt's own texts and
// number formats follow it. The window tests drive a real CSkeletonApp and read back its menus,
// labels, dialogs and status text. The last two tests open no window and call InstallCatalogues
// directly. Installed translations and the default locale belong to the whole process, so each
// test has to leave them as the next one expects.
QStringList MenuTitles(const CSkeletonApp& app) {
  QStringList titles;
  for (const QAction* action : app.MainFrame()->menuBar()->actions()) titles << action->text();
  return titles;
}

// Reads the raw stored string instead of going through RememberedLanguage, so the key and the code
// on disk are checked too. A missing entry gives an empty string.
QString RememberedCode() {
  return QSettings(QStringLiteral("Ostrelo"), QStringLiteral("Ostrelo")).value(QStringLiteral("language")).toString();
}

// Looks for the file by name, for example qtbase_es.qm for "es", and does not try to load it.
bool QtCatalogueInstalled(const char* code) {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_%1.qm").arg(QLatin1String(code)));
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after every test function, even a failed or skipped one, so English never
  // leaks into the next test.
  void cleanup() { InstallCatalogues(Language::Spanish); }
  void spanishAtFirstWithBothChoicesOffered();
  void choosingEnglishIsRememberedForTheNextStart();
  void aWindowStartedInEnglishSpeaksEnglish();
  void qtsOwnTextsFollowTheChoice();
  void numbersFollowTheChoice();
};

void LanguageTest::spanishAtFirstWithBothChoicesOffered() {
  const auto app = StartProgram();
  QVERIFY(app);
  QCOMPARE(RememberedLanguage(), Language::Spanish);
  QVERIFY(app->LanguageAction(Language::Spanish)->isChecked());
  QVERIFY(!app->LanguageAction(Language::English)->isChecked());
  // The English entry is written in English even while the window speaks Spanish.
  QCOMPARE(app->LanguageAction(Language::English)->text(), QStringLiteral("English"));
  QCOMPARE(app->MainFrame()->StatusText(), kIdleText);
}

void LanguageTest::choosingEnglishIsRememberedForTheNextStart() {
  const auto app = StartProgram();
  QVERIFY(app);
  app->LanguageAction(Language::English)->trigger();
  QCOMPARE(RememberedCode(), QStringLiteral("en"));
  QVERIFY(app->LanguageAction(Language::English)->isChecked());
  QVERIFY(!app->LanguageAction(Language::Spanish)->isChecked());
  // Said in the language chosen; the window itself stays as it started.
  QCOMPARE(app->MainFrame()->StatusText(),
           QStringLiteral("The chosen language will apply the next time you open Ostrelo."));
  QCOMPARE(MenuTitles(*app).constFirst(), QStringLiteral("&Archivo"));

  // Back to the language the window speaks: remembered, nothing to announce.
  app->MainFrame()->ShowStatusText(kIdleText);
  // The status text was reset just above, so finding it unchanged afterwards shows that this
  // choice announced nothing.
  app->LanguageAction(Language::Spanish)->trigger();
  QCOMPARE(RememberedCode(), QStringLiteral("es"));
  QCOMPARE(app->MainFrame()->StatusText(), kIdleText);
}

void LanguageTest::aWindowStartedInEnglishSpeaksEnglish() {
  QVERIFY(ClearSettings());
  RememberLanguage(Language::English);
  // Must come before the window is built: as the previous test shows, an open window keeps the
  // texts it started with. Passing RememberedLanguage() also checks that the stored choice reads
  // back.
  InstallCatalogues(RememberedLanguage());
  CSkeletonApp app;
  QVERIFY(app.InitInstance());
  QVERIFY(app.LanguageAction(Language::English)->isChecked());
  QCOMPARE(MenuTitles(app), (QStringList{"&File", "&Method", "&Actions", "&Zoom", "&View", "&Help"}));
  // English has the platform's usual shortcut, Spanish keeps its own.
  QCOMPARE(app.MenuAction(ID_OPEN_BMP)->text(), QStringLiteral("&Open BMP...\tCtrl+O"));
  QCOMPARE(app.MenuAction(ID_METHOD_AXIS_EUCLIDEAN)->text(), QStringLiteral("Euclidean"));
  QCOMPARE(app.MenuAction(ID_APP_EXIT)->statusTip(), QStringLiteral("Quits the application; prompts to save documents"));
  QCOMPARE(app.MainFrame()->StatusText(), QStringLiteral("Select a BMP to load."));
  QStringList labels;
  // The search covers the whole widget tree under the frame, and a failure prints every label
  // found.
  for (const QLabel* label : app.MainFrame()->findChildren<QLabel*>()) labels << label->text();
  QVERIFY2(labels.contains(QStringLiteral("Threshold")), qPrintable(labels.join(u',')));
  QCOMPARE(CSkeletonApp::MakeOpenDialog(app.MainFrame(), {})->windowTitle(),
           QStringLiteral("Select an image to process..."));
  QCOMPARE(CSkeletonApp::MakeSaveDialog(app.MainFrame(), {})->nameFilters(),
           (QStringList{"BMP image (*.bmp)", "PNG image (*.png)"}));

  // The reader's own message for a file that is no picture, in English too.
  QTemporaryDir dir;
  const std::filesystem::path notBmp = WriteNotBmp(dir, QStringLiteral("fake.bmp"));
  QVERIFY(!notBmp.empty());
  app.OpenFile(notBmp);
  // Loading may still be under way when OpenFile returns, so the status text is read only after
  // this wait.
  app.WaitForLoad();
  QCOMPARE(app.MainFrame()->StatusText(), QStringLiteral("Not an 8-bpp BMP file, or it is compressed."));
  app.OpenFile(PathIn(dir, QStringLiteral("missing.png")));
  app.WaitForLoad();
  QCOMPARE(app.MainFrame()->StatusText(), QStringLiteral("The file does not exist."));

  CAboutDialog about(app.MainFrame());
  QCOMPARE(about.windowTitle(), QStringLiteral("About Ostrelo"));
}

void LanguageTest::qtsOwnTextsFollowTheChoice() {
  if (!QtCatalogueInstalled("es")) QSKIP("Qt's Spanish texts are not installed (qt6-translations-l10n)");
  InstallCatalogues(Language::Spanish);
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
  // With no translation found, translate() returns the source text, so "Cancel" here shows that
  // the Spanish catalogue no longer answers.
  InstallCatalogues(Language::English);
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The comparison's figures and any other number the program writes.
void LanguageTest::numbersFollowTheChoice() {
  InstallCatalogues(Language::Spanish);
  // A default-constructed QLocale takes the process-wide default, which is what this reads. 12345
  // is long enough to need a grouping mark.
  QCOMPARE(QLocale().toString(12345), QStringLiteral("12.345"));
  // 0.125 is exact in binary and has three decimals, so no rounding can blur the check of the
  // decimal mark.
  QCOMPARE(QLocale().toString(0.125, 'f', 3), QStringLiteral("0,125"));
  InstallCatalogues(Language::English);
  QCOMPARE(QLocale().toString(12345), QStringLiteral("12,345"));
  QCOMPARE(QLocale().toString(0.125, 'f', 3), QStringLiteral("0.125"));
}

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
