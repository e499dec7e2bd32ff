// The real program, offscreen, with a picture open: however it is told to
// end (SIGTERM, SIGHUP, or the abort Qt makes when the display goes away), the
// temporary display file goes with it.
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <csignal>

#include "shell_fixtures.h"

namespace ostrelo::test {

class TempFileGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void fileGoesWithTheProgram_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int{SIGTERM};
    QTest::newRow("SIGHUP") << int{SIGHUP};
    QTest::newRow("abort, as when the display goes away") << int{SIGABRT};
  }

  void fileGoesWithTheProgram() {
    QFETCH(int, signal);
    QTemporaryDir home;
    QTemporaryDir temp;
    const std::filesystem::path picture = WriteGreyBmp(home, QStringLiteral("blob.bmp"), 4, 3,
                                                       {0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OSTRELO_PROGRAM), {QString::fromStdString(picture.string())});
    QVERIFY(program.waitForStarted());
    const auto tempFiles = [&] { return QDir(temp.path()).entryList({QStringLiteral("Qorvex*")}, QDir::Files); };
    QTRY_VERIFY_WITH_TIMEOUT(!tempFiles().isEmpty(), 30000);
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(tempFiles(), QStringList());
  }
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::TempFileGuardTest)
#include "temp_file_guard_test.moc"
