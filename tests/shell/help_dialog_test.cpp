// Ayuda > "Métodos...": a page for every method, picture included, in the
// language the window speaks, opened on the method chosen.
#include <QListWidget>
#include <QTextBrowser>
#include <QtTest>

#include "i18n/language.h"
#include "algorithms/method_table.h"
#include "run/run_control.h"
#include "shell/help_dialog.h"

namespace ostrelo::test {

// Opens the help dialog in each language and walks through its pages by method id, checking the
// list entry, the page text and the picture. The data rows hold the titles in id order, so a
// title's index is also the id given to ShowPage. The catalogues are installed before the dialog
// is built, and Spanish is put back at the end for whatever runs next.
class HelpDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void everyMethodHasAPageInEachLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("es") << int(Language::Spanish)
                        << QStringList{QStringLiteral("Stentiford"), QStringLiteral("Eje central 4-vecindad"),
                                       QStringLiteral("Eje central 8-vecindad"), QStringLiteral("Eje central euclídeo"),
                                       QStringLiteral("Zhang Suen"), QStringLiteral("Guo-Hall"),
                                       QStringLiteral("Esqueleto morfológico")};
    QTest::newRow("en") << int(Language::English)
                        << QStringList{QStringLiteral("Stentiford"), QStringLiteral("Medial axis, 4-neighbourhood"),
                                       QStringLiteral("Medial axis, 8-neighbourhood"),
                                       QStringLiteral("Medial axis, Euclidean"), QStringLiteral("Zhang Suen"),
                                       QStringLiteral("Guo-Hall"), QStringLiteral("Morphological skeleton")};
  }

  void everyMethodHasAPageInEachLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, titles);
    InstallCatalogues(static_cast<Language>(language));
    CHelpDialog dialog;
    // A page for every method of the table, listed by its id.
    QCOMPARE(titles.size(), qsizetype(Methods().size()));
    // With the counts equal, the loop below reaches every page. A new method needs its title in
    // both data rows, at the position of its id.
    QCOMPARE(dialog.Pages()->count(), titles.size());
    // A phrase from the page body, so a page left in the other language fails even if its list
    // title is right.
    const QString tests = language == int(Language::English) ? QStringLiteral("Its tests") : QStringLiteral("Sus pruebas");
    for (int method = 0; method < titles.size(); ++method) {
      dialog.ShowPage(method);
      QCOMPARE(dialog.Pages()->currentItem()->text(), titles[method]);
      const QString html = dialog.Page()->toHtml();
      QVERIFY2(dialog.Page()->toPlainText().contains(tests), qPrintable(dialog.Page()->toPlainText().left(200)));
      // The picture is in the program: the page's image resource loads.
      QVERIFY(html.contains(QStringLiteral("qrc:/help/")));
      // The group leaves out "qrc", because QImage wants a resource path: "qrc:/help/a-b.png" is
      // loaded as ":/help/a-b.png". A null image means that the page names a picture the program
      // does not contain.
      const QRegularExpression image(QStringLiteral("qrc:(/help/[a-z-]+\\.png)"));
      const QRegularExpressionMatch found = image.match(html);
      QVERIFY(found.hasMatch());
      QVERIFY(!QImage(QStringLiteral(":") + found.captured(1)).isNull());
    }
    InstallCatalogues(Language::Spanish);
  }
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::HelpDialogTest)
#include "help_dialog_test.moc"
