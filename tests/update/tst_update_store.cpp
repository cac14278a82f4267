#include "core/storage_keys.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "update/update_scheduler.h"
#include "update/update_service.h"
#include "update/update_store.h"
#include "update_fixture.h"

#include <QCoroSignal>
#include <QTest>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

namespace {

// QCoro::waitFor needs a value it can default-construct.
QCoro::Task<std::optional<Result<VersionInfo>>> settled(QCoro::Task<Result<VersionInfo>> task) {
    co_return co_await std::move(task);
}

} // namespace

using test::checkPath;
using test::Fixture;
using test::installerPath;
using test::offer;
using test::upToDate;

class TestUpdateStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkVersion_data() {
        QTest::addColumn<test::FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("answer");
        using Fake = test::FakeTransport;
        QTest::newRow("offer") << Fake::envelope(offer(901, true)) << u"8.1.24 901 forced"_s;
        QTest::newRow("up to date") << Fake::envelope(upToDate) << u" 0 not forced"_s;
        QTest::newRow("has_update as text")
            << Fake::envelope(QJsonObject{{u"has_update"_s, u"true"_s}})
            << u"版本检查失败: 版本接口返回的数据格式异常"_s;
        QTest::newRow("no data") << Fake::envelope(QJsonValue::Null)
                                 << u"版本检查失败: 版本接口返回的数据格式异常"_s;
        QTest::newRow("other code with message")
            << Fake::envelope(upToDate, 500, u"服务维护中"_s) << u"版本检查失败: 服务维护中"_s;
        QTest::newRow("other code without message")
            << Fake::envelope(upToDate, 500) << u"版本检查失败: 版本检查失败"_s;
        QTest::newRow("other status")
            << Fake::json(QJsonObject{{u"code"_s, 200}, {u"data"_s, upToDate}}, 502)
            << u"版本检查失败: 网络请求失败: 502"_s;
        QTest::newRow("time limit") << Fake::timeout() << u"版本检查失败: timeout"_s;
        QTest::newRow("transport")
            << Fake::failure(u"connection refused"_s) << u"版本检查失败: connection refused"_s;
    }
    void checkVersion() {
        QFETCH(test::FakeTransport::Reply, reply);
        QFETCH(QString, answer);
        test::TestContext ctx;
        ctx.preferences().set(storageKeys::token, test::makeToken(4'000'000'000));
        ctx.transport().on("GET", checkPath, reply);
        const auto result = *QCoro::waitFor(
            settled(hc::checkVersion(ctx.app().requests(), u"windows"_s, 833, u"doctor"_s)));
        const QString seen =
            result ? result.value().latestVersion + u' ' +
                         QString::number(result.value().versionCode) +
                         (result.value().isForceUpdate ? u" forced"_s : u" not forced"_s)
                   : result.error();
        QCOMPARE(seen, answer);
        const HttpRequest* sent = ctx.transport().last("GET", checkPath);
        QVERIFY(sent);
        QVERIFY(sent->url.endsWith(u"?platform=windows&version_code=833&app_type=doctor"));
        for (const auto& header : sent->headers)
            QVERIFY(header.first.toLower() != "authorization");
    }

    // What the automatic check offers, by the stored skipped code and the reply.
    void automaticOffer_data() {
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<QJsonObject>("version");
        QTest::addColumn<bool>("shown");
        QTest::newRow("new code") << QString() << offer(901) << true;
        QTest::newRow("code 0, nothing stored") << QString() << offer(0) << false;
        QJsonObject noCode = offer(0);
        noCode.remove(u"version_code"_s);
        QTest::newRow("no code, nothing stored") << QString() << noCode << false;
        QTest::newRow("skipped code") << u"901"_s << offer(901) << false;
        QTest::newRow("higher than skipped") << u"901"_s << offer(902) << true;
        QTest::newRow("skipped but forced") << u"901"_s << offer(901, true) << true;
        QTest::newRow("stored text no number") << u"abc"_s << offer(0) << true;
        QTest::newRow("no update") << QString() << upToDate << false;
    }
    void automaticOffer() {
        QFETCH(QString, stored);
        QFETCH(QJsonObject, version);
        QFETCH(bool, shown);
        Fixture f;
        if (!stored.isNull())
            f.ctx.preferences().set(u"ignored_version_code_windows_doctor"_s, stored);
        f.reply(version);
        f.wait(f.store.checkOnStartup());
        QCOMPARE(f.store.dialogVisible(), shown);
        QCOMPARE(f.ctx.preferences().get(storageKeys::lastUpdateCheck),
                 std::optional<QString>(QString::number(f.ctx.clock().nowMs())));
    }

    void manualCheck() {
        Fixture f;
        f.ctx.preferences().set(f.store.ignoredVersionKey(), u"901"_s);
        f.reply(offer(901));
        QCOMPARE(QCoro::waitFor(f.store.checkManually()), std::nullopt);
        QVERIFY(f.store.dialogVisible()); // the skipped version is offered by hand

        Fixture latest;
        latest.reply(upToDate);
        const auto result = QCoro::waitFor(latest.store.checkManually());
        QVERIFY(result);
        QCOMPARE(result->type, u"success"_s);
        QCOMPARE(result->message, u"当前已是最新版本"_s);
    }

    void failedChecks() {
        Fixture f;
        f.ctx.transport().on("GET", checkPath, test::FakeTransport::failure(u"Error: 无法连接"_s));
        f.wait(f.store.checkOnStartup());
        QCOMPARE(f.store.status(), UpdateStatus::Error);
        QVERIFY(!f.store.dialogVisible());
        QCOMPARE(f.ctx.preferences().get(storageKeys::lastUpdateCheck), std::nullopt);
        const auto result = QCoro::waitFor(f.store.checkManually());
        QVERIFY(result);
        QCOMPARE(result->type, u"error"_s);
        QCOMPARE(result->message, u"检查更新失败：版本检查失败: Error: 无法连接"_s);
    }

    void download_data() {
        QTest::addColumn<QList<qint64>>("events"); // received, total pairs
        QTest::addColumn<double>("progress");
        QTest::newRow("declared length") << QList<qint64>{100, 400, 300, 400} << 0.75;
        QTest::newRow("no declared length") << QList<qint64>{100, 0, 300, 0} << 0.0;
    }
    void download() {
        QFETCH(QList<qint64>, events);
        QFETCH(double, progress);
        Fixture f;
        auto update = f.startDownload(offer(901));
        QCOMPARE(f.store.status(), UpdateStatus::Downloading);
        QCOMPARE(f.shell.downloads, QStringList{u"https://dl.service.test/setup.exe"_s});
        for (qsizetype i = 0; i + 1 < events.size(); i += 2)
            f.shell.progress(events[i], events[i + 1]);
        QCOMPARE(f.store.downloadProgress(), progress);

        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(update));
        QCOMPARE(f.shell.launches.size(), 1);
        QCOMPARE(f.shell.launches[0],
                 (QJsonObject{{u"path"_s, installerPath}, {u"expectedVersion"_s, u"8.1.24"_s}}));
        QCOMPARE(f.store.status(), UpdateStatus::Launched);
        QCOMPARE(f.store.downloadProgress(), 1.0);
        QVERIFY(!f.store.downloadRunning());
    }

    // "取消下载": the bar drops to 0 at once, a late progress event does not move it, and the
    // prompt returns to its offer when the shell answers.
    void cancelDuringDownload() {
        Fixture f;
        auto update = f.startDownload(offer(901));
        f.shell.progress(200, 400);
        QCOMPARE(f.store.downloadProgress(), 0.5);
        f.store.cancelDownload();
        f.store.cancelDownload(); // the second press finds nothing to cancel
        QCOMPARE(f.store.downloadProgress(), 0.0);
        QCOMPARE(f.shell.cancels, 1);
        f.shell.progress(300, 400);
        QCOMPARE(f.store.downloadProgress(), 0.0);
        QCoro::waitFor(std::move(update));
        QCOMPARE(f.store.status(), UpdateStatus::Available);
        QVERIFY(!f.store.errorMessage());
        QVERIFY(f.shell.launches.isEmpty());
    }

    // Cancelled while the shell was already moving the file into place: the installer is
    // removed, not started.
    void cancelledAfterTheLastPiece() {
        Fixture f;
        f.shell.cancelEndsDownload = false;
        auto update = f.startDownload(offer(901));
        f.store.cancelDownload();
        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(update));
        QCOMPARE(f.shell.deletions, QStringList{installerPath});
        QVERIFY(f.shell.launches.isEmpty());
        QCOMPARE(f.store.status(), UpdateStatus::Available);
    }

    void failures_data() {
        QTest::addColumn<QJsonObject>("version");
        QTest::addColumn<bool>("installSupported");
        QTest::addColumn<QString>("downloadFailure"); // null: the download succeeds
        QTest::addColumn<QString>("launchFailure");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank address")
            << offer(901, false, u"   "_s) << true << QString() << QString()
            << u"下载链接为空，请先在后台配置桌面端安装包地址"_s;
        QTest::newRow("install not supported here")
            << offer(901) << false << QString() << QString() << u"应用内下载安装仅支持 Windows"_s;
        QTest::newRow("download fails, prefixes stripped")
            << offer(901) << true << u"Error: Exception: 安装包下载失败：网络连接异常"_s
            << QString() << u"安装包下载失败：网络连接异常"_s;
        QTest::newRow("only the leading prefix")
            << offer(901) << true << u"Exception: Error: 磁盘已满"_s << QString()
            << u"Error: 磁盘已满"_s;
        QTest::newRow("launch refused")
            << offer(901) << true << QString() << u"安装包位置无效"_s << u"安装包位置无效"_s;
    }
    void failures() {
        QFETCH(QJsonObject, version);
        QFETCH(bool, installSupported);
        QFETCH(QString, downloadFailure);
        QFETCH(QString, launchFailure);
        QFETCH(QString, error);
        Fixture f(installSupported);
        if (!launchFailure.isNull())
            f.shell.launchFailure = launchFailure;
        auto update = f.startDownload(version);
        if (!f.shell.downloads.isEmpty())
            f.shell.finishDownload(downloadFailure.isNull() ? CommandResult::ok(installerPath)
                                                            : CommandResult::fail(downloadFailure));
        QCoro::waitFor(std::move(update));
        QCOMPARE(f.store.status(), UpdateStatus::Error);
        QCOMPARE(f.store.errorMessage(), std::optional<QString>(error));
        QVERIFY(f.store.versionInfo()); // the offer stays for "重试"
    }

    void noVersionInfo() {
        Fixture f;
        f.wait(f.store.startUpdate());
        QCOMPARE(f.store.errorMessage(), std::optional<QString>(u"当前没有可用的更新信息"_s));
    }

    void forcedVersionStays() {
        Fixture f;
        f.ctx.preferences().set(f.store.ignoredVersionKey(), u"901"_s);
        f.reply(offer(901, true));
        f.wait(f.store.checkOnStartup());
        QVERIFY(f.store.dialogVisible());
        f.store.ignoreThisVersion();
        f.store.remindLater();
        QVERIFY(f.store.versionInfo());
        QCOMPARE(f.store.status(), UpdateStatus::Available);
    }

    void ignoreThisVersion() {
        Fixture f;
        f.reply(offer(905));
        f.wait(f.store.checkOnStartup());
        f.store.ignoreThisVersion();
        f.store.setDialogVisible(false);
        QCOMPARE(f.ctx.preferences().get(f.store.ignoredVersionKey()),
                 std::optional<QString>(u"905"_s));
        QCOMPARE(f.store.status(), UpdateStatus::Idle);
        f.wait(f.store.checkOnStartup());
        QVERIFY(!f.store.dialogVisible());
    }

    // Timers and focus while a check by hand waits for its answer: one request only.
    void checksShareOneRequest() {
        Fixture f;
        auto reply = test::FakeTransport::envelope(upToDate);
        reply.gate = std::make_shared<Notifier>();
        f.ctx.transport().on("GET", checkPath, reply);
        auto manual = f.store.checkManually();
        auto timer1 = f.store.checkOnStartup();
        auto timer2 = f.store.checkOnStartup();
        QCOMPARE(f.store.status(), UpdateStatus::Checking);
        Q_EMIT reply.gate->fired();
        const auto result = QCoro::waitFor(std::move(manual));
        QCoro::waitFor(std::move(timer1));
        QCoro::waitFor(std::move(timer2));
        QCOMPARE(f.checks(), 1);
        QVERIFY(result && result->type == u"success");
    }

    void guardsDuringDownload() {
        Fixture f;
        auto update = f.startDownload(offer(901));
        f.store.setDialogVisible(false);
        f.wait(f.store.checkOnStartup());
        QCOMPARE(QCoro::waitFor(f.store.checkManually()), std::nullopt);
        f.wait(f.store.startUpdate());
        f.wait(f.store.relaunchInstaller());
        QCOMPARE(f.checks(), 1);
        QCOMPARE(f.shell.downloads.size(), 1);
        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(update));
    }

    void relaunchChecksFirst() {
        Fixture f;
        f.shell.launchFailure = u"无法启动安装程序：拒绝访问"_s;
        f.reply(offer(901));
        f.reply(upToDate); // the next check finds the release withdrawn
        f.wait(f.store.checkOnStartup());
        auto update = f.store.startUpdate();
        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(update));
        QCOMPARE(f.store.status(), UpdateStatus::Error);

        f.wait(f.store.relaunchInstaller());
        QCOMPARE(f.checks(), 2);
        QVERIFY(!f.store.dialogVisible());
        QCOMPARE(f.shell.downloads.size(), 1);
    }

    // "重新启动安装程序" after a launch: checks anew, then downloads afresh and launches again.
    void relaunchDownloadsAfresh() {
        Fixture f;
        auto first = f.startDownload(offer(901));
        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(first));
        QCOMPARE(f.store.status(), UpdateStatus::Launched);

        auto again = f.store.relaunchInstaller();
        QCOMPARE(f.checks(), 2);
        QCOMPARE(f.shell.downloads.size(), 2);
        QCOMPARE(f.store.status(), UpdateStatus::Downloading);
        f.shell.finishDownload(CommandResult::ok(installerPath));
        QCoro::waitFor(std::move(again));
        QCOMPARE(f.shell.launches.size(), 2);
        QCOMPARE(f.store.status(), UpdateStatus::Launched);
    }

    // "稍后提醒", then the window gains the focus 15 minutes later: the prompt opens again.
    void remindLaterThenFocus() {
        Fixture f;
        f.reply(offer(901));
        UpdateScheduler scheduler([&f] { (void)f.store.checkOnStartup(); }, f.ctx.clock());
        scheduler.start();
        QTRY_VERIFY(f.store.dialogVisible());
        QCOMPARE(scheduler.timer().interval(), 900000);
        QVERIFY(scheduler.timer().isActive());
        f.store.remindLater();
        f.store.setDialogVisible(false);

        f.ctx.clock().advanceMs(899999);
        scheduler.onFocusChanged(true);
        QCOMPARE(f.checks(), 1);
        f.ctx.clock().advanceMs(1);
        scheduler.onFocusChanged(false);
        QCOMPARE(f.checks(), 1);
        scheduler.onFocusChanged(true);
        QTRY_VERIFY(f.store.dialogVisible());
        QCOMPARE(f.checks(), 2);
    }

    void networkReturn() {
        ManualClock clock;
        int runs = 0;
        UpdateScheduler scheduler([&runs] { ++runs; }, clock);
        scheduler.onReachabilityChanged(true);
        QCOMPARE(runs, 0);
        scheduler.onReachabilityChanged(false);
        scheduler.onReachabilityChanged(true);
        QCOMPARE(runs, 1);
    }
};

QTEST_GUILESS_MAIN(TestUpdateStore)
#include "tst_update_store.moc"
