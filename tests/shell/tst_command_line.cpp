#include "core/build_settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built program with no display at all unless `platform` names one: whatever would
// start the window system fails then.
Run runProgram(const QStringList& arguments, const QString& platform) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HC_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString expectedVersion() {
    const BuildSettings& settings = BuildSettings::current();
    return QStringLiteral("hechuan-doctor %1 (%2%3)\n")
        .arg(settings.appVersion)
        .arg(settings.appVersionCode)
        .arg(settings.demoMode ? QStringLiteral(", demo") : QString());
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Answered without a display and before the single-instance check.
    void versionAndHelp_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false;
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << false;
        QTest::newRow("after Qt's options")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                           QStringLiteral("--version")}
            << false;
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true;
    }
    void versionAndHelp() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        const Run run = runProgram(arguments, {});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        if (help) {
            QVERIFY2(run.out.startsWith(QStringLiteral("Usage: hechuan-doctor [options]\n")),
                     qPrintable(run.out));
            QVERIFY(run.out.contains(QStringLiteral("-v, --version")));
            QVERIFY(run.out.contains(QStringLiteral("-h, --help")));
        } else {
            QCOMPARE(run.out, expectedVersion());
        }
        QCOMPARE(run.err, QString());
    }

    // Anything else is refused with a pointer to --help, before a window or the single-instance
    // channel exists; Qt's own options stay allowed.
    void otherArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--verison")} << QStringLiteral("verison");
        QTest::newRow("unknown beside Qt's")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                           QStringLiteral("--minimised")}
            << QStringLiteral("minimised");
        QTest::newRow("a file") << QStringList{QStringLiteral("rx.pdf")}
                                << QStringLiteral("rx.pdf");
    }
    void otherArgumentsAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const Run run = runProgram(arguments, QStringLiteral("offscreen"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("hechuan-doctor --help")));
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
