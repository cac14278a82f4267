#include "core/clock.h"
#include "core/crash_record.h"
#include "core/diagnostic_log.h"
#include "core/diagnostic_trail.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hc;

namespace {

constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

QString readAll(const QString& folder) {
    QString text;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

void writeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// A local-time name of the day `daysBefore` before the clock's day.
QString dayFile(const ManualClock& clock, int daysBefore) {
    return QStringLiteral("hc-") +
           clock.now().date().addDays(-daysBefore).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".log");
}

} // namespace

class TestDiagnosticLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { trail::setSink(nullptr); }

    // What is already in the folder when a run starts: files past the kept days go, and the
    // oldest go until the rest leaves room for a full day.
    void openPrunesByAgeAndSize_data() {
        QTest::addColumn<QList<int>>("daysBefore"); // one existing file per entry
        QTest::addColumn<qint64>("bytesEach");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("thirteen days stay, fourteen go")
            << QList<int>{13, 14, 30} << qint64(100) << QList<int>{13};
        QTest::newRow("oldest go first past the total")
            << QList<int>{1, 2, 3, 4, 5} << qint64(300) << QList<int>{1, 2};
        QTest::newRow("today's own file is never pruned")
            << QList<int>{0, 1} << qint64(700) << QList<int>{0};
    }
    void openPrunesByAgeAndSize() {
        QFETCH(QList<int>, daysBefore);
        QFETCH(qint64, bytesEach);
        QFETCH(QList<int>, kept);
        QTemporaryDir dir;
        ManualClock clock(1'767'268'800'000); // 2026-01-01 20:00 in Shanghai
        for (const int days : daysBefore)
            writeFile(dir.filePath(dayFile(clock, days)), bytesEach);
        DiagnosticLog log(dir.path(), clock, {14, 400, 1000});
        QVERIFY(log.open(QStringLiteral("facts")));
        for (const int days : daysBefore)
            QCOMPARE(QFile::exists(dir.filePath(dayFile(clock, days))),
                     kept.contains(days) || days == 0);
        QVERIFY(QFile::exists(dir.filePath(dayFile(clock, 0))));
    }

    // A day's file stops at its bound with one note; the next day starts a file of its own, and
    // the folder never holds more than its total however long the run.
    void writingKeepsEveryBound() {
        QTemporaryDir dir;
        ManualClock clock(1'767'268'800'000);
        const DiagnosticLog::Bounds bounds{14, 2000, 7000};
        DiagnosticLog log(dir.path(), clock, bounds);
        QVERIFY(log.open(QStringLiteral("facts")));
        for (int day = 0; day < 20; ++day) {
            for (int i = 0; i < 100; ++i)
                log.write(trail::Kind::Call, QStringLiteral("GET /patients 200 code=200 3ms"));
            QVERIFY(folderBytes(dir.path()) <= bounds.totalBytes);
            QFile today(log.currentFile());
            QVERIFY(today.size() <= bounds.dayBytes);
            QVERIFY(today.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(today.readAll()).count(QStringLiteral("log full for today")),
                     1);
            clock.advanceMs(dayMs);
        }
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("hc-*.log")}).size() <= 14);
        QVERIFY(log.currentFile().endsWith(dayFile(clock, 1)));
    }

    void linesCarryTimeKindAndOneLineText() {
        QTemporaryDir dir;
        ManualClock clock(1'767'268'800'000);
        DiagnosticLog log(dir.path(), clock);
        QVERIFY(log.open(QStringLiteral("version 8.1.23")));
        trail::setSink(&log);
        installQtMessageTrail();
        trail::draft(trail::DraftEvent::Offered);
        qWarning("a warning\nover two lines");
        const QStringList lines = readAll(dir.path()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("2026-01-01T20:00:00.000+08:00 start version 8.1.23"));
        QCOMPARE(lines.at(1), QStringLiteral("2026-01-01T20:00:00.000+08:00 draft offered"));
        QVERIFY2(lines.at(2).endsWith(QStringLiteral("qt default: a warning over two lines")),
                 qPrintable(lines.at(2)));
    }

    // A run that ends without closing its log is noted by the next one; a clean end is not.
    void nextStartNotesAnAbnormalEnd_data() {
        QTest::addColumn<bool>("closedCleanly");
        QTest::newRow("clean end") << true;
        QTest::newRow("killed") << false;
    }
    void nextStartNotesAnAbnormalEnd() {
        QFETCH(bool, closedCleanly);
        QTemporaryDir dir;
        ManualClock clock;
        {
            auto first = std::make_unique<DiagnosticLog>(dir.path(), clock);
            QVERIFY(first->open(QStringLiteral("first")));
            if (!closedCleanly)
                QFile::copy(dir.filePath(QStringLiteral("running")),
                            dir.filePath(QStringLiteral("kept")));
            first.reset();
            if (!closedCleanly)
                QFile::rename(dir.filePath(QStringLiteral("kept")),
                              dir.filePath(QStringLiteral("running")));
        }
        DiagnosticLog second(dir.path(), clock);
        QVERIFY(second.open(QStringLiteral("second")));
        QCOMPARE(readAll(dir.path())
                     .contains(QStringLiteral(" abnormal-end the previous run ended abnormally\n")),
                 !closedCleanly);
    }

    // A fatal signal in a child process: its last line is the crash record, and the next start
    // in the same folder notes the abnormal end.
    void fatalSignalLeavesACrashRecord_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("abort") << int(SIGABRT);
        QTest::newRow("bus error") << int(SIGBUS);
        QTest::newRow("illegal instruction") << int(SIGILL);
    }
    void fatalSignalLeavesACrashRecord() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            crashRecord::arm(dir.path());
            DiagnosticLog log(dir.path(), SystemClock::instance());
            if (!log.open(QStringLiteral("child")))
                _exit(3);
            raise(signal);
            _exit(4); // not reached: the signal ends the child
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        const QString written = readAll(dir.path());
        const QRegularExpression record(
            QStringLiteral("\nunix:\\d+ crash fatal signal %1\n$").arg(signal));
        QVERIFY2(record.match(written).hasMatch(), qPrintable(written));

        DiagnosticLog next(dir.path(), SystemClock::instance());
        QVERIFY(next.open(QStringLiteral("next")));
        QVERIFY(readAll(dir.path()).contains(QStringLiteral("the previous run ended abnormally")));
    }

    void routesKeepWordsAndIdsOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("route");
        QTest::newRow("ids kept") << "/patients/105/prescriptions"
                                  << "https://s/api/v1/patients/105/prescriptions"
                                  << "/patients/105/prescriptions";
        QTest::newRow("query values left out")
            << "/patients"
            << "https://s/api/v1/patients?keyword=%E7%8E%8B&page=1"
            << "/patients?keyword&page";
        QTest::newRow("payment token left out") << "/payment/delegate/a1B2c3D4e5"
                                                << "https://s/api/v1/payment/delegate/a1B2c3D4e5"
                                                << "/payment/delegate/*";
        QTest::newRow("order number left out")
            << "/order-management/orders/RX2026010142"
            << "https://s/api/v1/order-management/orders/RX2026010142"
            << "/order-management/orders/*";
        QTest::newRow("phone-length number left out") << "/x/13800000000"
                                                      << "https://s/api/v1/x/13800000000"
                                                      << "/x/*";
    }
    void routesKeepWordsAndIdsOnly() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QTEST(trail::routeOf(path, url), "route");
    }

    void noticesLoseQuotedTextAndLongNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("a name in corner brackets") << "患者「王秀英」已存在"
                                                   << "患者「…」已存在";
        QTest::newRow("typed text in quotes") << "未找到“黄芪 15g”"
                                              << "未找到「…」";
        QTest::newRow("a phone number") << "手机号 13800000000 格式错误"
                                        << "手机号 … 格式错误";
        QTest::newRow("short numbers stay") << "网络请求失败: 502"
                                            << "网络请求失败: 502";
    }
    void noticesLoseQuotedTextAndLongNumbers() {
        QFETCH(QString, text);
        QTEST(trail::redactedNotice(text), "written");
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticLog)
#include "tst_diagnostic_log.moc"
