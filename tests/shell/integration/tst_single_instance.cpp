#include "shell/commands/shell_commands.h"
#include "shell/shell.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <cstdio>

using namespace hc;

namespace {

const char* roleVariable = "HC_INSTANCE_ROLE";
const char* channelVariable = "HC_INSTANCE_CHANNEL";
const char* stayVariable = "HC_INSTANCE_STAY"; // set: a revealed instance keeps running

void say(const char* line) {
    std::fprintf(stdout, "%s\n", line);
    std::fflush(stdout);
}

// Says when the watched window appears.
class ShowWatcher : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            say("revealed");
            if (!qEnvironmentVariableIsSet(stayVariable))
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

// One start of a program that keeps a single instance, as the workstation does: a hidden main
// window that the running instance reveals when another start is handed over.
int runInstance() {
    SingleInstance instance(qEnvironmentVariable(channelVariable));
    if (!instance.claim(QCoreApplication::arguments(), QDir::currentPath())) {
        say("handed-over");
        return 0;
    }
    ShellCommands commands;
    Shell shell(commands);
    QWidget window;
    ShowWatcher watcher;
    window.installEventFilter(&watcher);
    shell.setMainWindow(&window);
    QObject::connect(&instance, &SingleInstance::secondStart, &shell, &Shell::revealMainWindow);
    QTimer::singleShot(30'000, qApp, [] { QCoreApplication::exit(3); }); // never hang a test run
    say("listening");
    return QApplication::exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    QProcess* start(const QString& channel, bool stay = false) {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(roleVariable), QStringLiteral("run"));
        env.insert(QString::fromLatin1(channelVariable), channel);
        if (stay)
            env.insert(QString::fromLatin1(stayVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--from-test")});
        return process;
    }

    static bool waitForLine(QProcess* process, const QByteArray& line) {
        QByteArray seen;
        while (!seen.contains(line)) {
            if (!process->waitForReadyRead(20'000))
                return false;
            seen += process->readAllStandardOutput();
        }
        return true;
    }

private Q_SLOTS:
    void secondStartHandsOverAndFirstReveals() {
        const QString channel =
            QStringLiteral("hc-test-") + QUuid::createUuid().toString(QUuid::Id128);
        QProcess* first = start(channel);
        QVERIFY(waitForLine(first, "listening"));

        QProcess* second = start(channel);
        QVERIFY(second->waitForFinished(20'000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().contains("handed-over"));

        QVERIFY(waitForLine(first, "revealed"));
        QVERIFY(first->waitForFinished(20'000));
        QCOMPARE(first->exitCode(), 0);
    }

    // Starts at the same moment: exactly one claims the channel, every other hands over to it.
    void simultaneousStartsMakeOneInstance() {
        const QString channel =
            QStringLiteral("hc-test-") + QUuid::createUuid().toString(QUuid::Id128);
        QList<QProcess*> starts;
        for (int i = 0; i < 4; ++i)
            starts.append(start(channel, true));
        QList<QProcess*> listening;
        for (QProcess* process : starts) {
            QVERIFY(waitForLine(process, "listening") || process->state() == QProcess::NotRunning ||
                    process->waitForFinished(20'000));
        }
        int handedOver = 0;
        for (QProcess* process : starts) {
            if (process->state() == QProcess::NotRunning) {
                QCOMPARE(process->exitCode(), 0);
                ++handedOver;
            } else {
                listening.append(process);
            }
        }
        QCOMPARE(listening.size(), 1);
        QCOMPARE(handedOver, 3);
        listening.first()->kill();
        QVERIFY(listening.first()->waitForFinished(20'000));
    }

    // Someone listening on the channel without holding the lock (another account that took the
    // name first, or a leftover) does not swallow the start: the program opens.
    void bareListenerDoesNotStopTheStart() {
        const QString channel =
            QStringLiteral("hc-test-") + QUuid::createUuid().toString(QUuid::Id128);
        QLocalServer byName;
        QVERIFY(byName.listen(channel));
        QLocalServer atServerName;
        if (SingleInstance::serverNameFor(channel) != byName.fullServerName())
            QVERIFY(atServerName.listen(SingleInstance::serverNameFor(channel)));

        QProcess* first = start(channel, true);
        QVERIFY(waitForLine(first, "listening"));
        first->kill();
        QVERIFY(first->waitForFinished(20'000));
    }

    void channelIsPerUser() {
        const QString channel = SingleInstance::channelFor(QStringLiteral("com.example.app"));
        QVERIFY(channel.startsWith(u"com.example.app-"));
        QCOMPARE(channel, SingleInstance::channelFor(QStringLiteral("com.example.app")));
        QVERIFY(!channel.contains(u'/'));
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(roleVariable)) {
        QApplication app(argc, argv);
        return runInstance();
    }
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
