#include "../update_fixture.h"
#include "shell/shell.h"
#include "support/screenshots.h"
#include "ui/theme.h"
#include "update/views/update_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Phase { Available, Downloading, Error, Launching, Launched, Checking };

// Counts how often a widget is polished again.
class PolishCounter : public QProxyStyle {
public:
    int polishes = 0;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override {
        ++polishes;
        QProxyStyle::polish(widget);
    }
};

} // namespace

Q_DECLARE_METATYPE(Phase)

class TestUpdateDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { theme::apply(*qApp); }

    void states_data() {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("stateLine");
        QTest::addColumn<QStringList>("buttons"); // visible, left to right; "-" marks disabled
        const QString offerLine =
            u"请先保存当前工作。下载安装包后，工作站将退出，更新完成后自动重新打开。"_s;
        QTest::newRow("available") << Phase::Available << false << u"发现新版本"_s << offerLine
                                   << QStringList{u"忽略此版本"_s, u"稍后提醒"_s, u"下载并安装"_s};
        QTest::newRow("available, forced")
            << Phase::Available << true << u"检测到重要更新"_s << offerLine
            << QStringList{u"关闭应用"_s, u"下载并安装"_s};
        QTest::newRow("downloading")
            << Phase::Downloading << false << u"发现新版本"_s << u"正在应用内下载安装包：37%"_s
            << QStringList{u"取消下载"_s, u"-下载中 37%"_s};
        QTest::newRow("error") << Phase::Error << false << u"发现新版本"_s
                               << u"安装包下载失败：网络连接异常"_s
                               << QStringList{u"稍后提醒"_s, u"重试"_s};
        QTest::newRow("error, forced")
            << Phase::Error << true << u"检测到重要更新"_s << u"安装包下载失败：网络连接异常"_s
            << QStringList{u"关闭应用"_s, u"重试"_s};
        QTest::newRow("launching")
            << Phase::Launching << false << u"发现新版本"_s
            << u"安装包已下载完成，正在启动安装程序…"_s << QStringList{u"-正在启动安装程序..."_s};
        QTest::newRow("launching, forced") << Phase::Launching << true << u"检测到重要更新"_s
                                           << u"安装包已下载完成，正在启动安装程序…"_s
                                           << QStringList{u"关闭应用"_s, u"-正在启动安装程序..."_s};
        QTest::newRow("launched") << Phase::Launched << false << u"发现新版本"_s
                                  << u"安装程序已启动，安装完成后将重新打开医生工作站。"_s
                                  << QStringList{u"稍后安装"_s, u"重新启动安装程序"_s};
        QTest::newRow("checking again") << Phase::Checking << false << u"发现新版本"_s << offerLine
                                        << QStringList{u"-正在重新检查版本…"_s};
    }
    void states() {
        QFETCH(Phase, phase);
        QFETCH(bool, forced);
        QFETCH(QString, heading);
        QFETCH(QString, stateLine);
        QFETCH(QStringList, buttons);
        test::Fixture f;
        QWidget host;
        host.setObjectName(u"pageBackground"_s);
        host.resize(1280, 880);
        host.show();
        UpdateDialog dialog(&host, f.store, f.commands);
        QVERIFY(!dialog.isOpen());
        const auto pending = reach(f, phase, forced);

        QVERIFY(dialog.isOpen());
        QCOMPARE(text(dialog, "modalTitle"), heading);
        QCOMPARE(text(dialog, "modalSubtitle"), u"最新版本：v8.1.24"_s);
        QCOMPARE(text(dialog, "updateState"), stateLine);
        QCOMPARE(text(dialog, "updateContent"), u"修复处方打印问题"_s);
        QCOMPARE(visibleButtons(dialog), buttons);
        auto* close = dialog.findChild<QToolButton*>(u"modalClose"_s);
        QVERIFY(!close || !close->isVisible());
        QCOMPARE(dialog.findChild<QProgressBar*>(u"updateProgress"_s)->isVisible(),
                 phase == Phase::Downloading);
        saveScreenshot(host, QTest::currentDataTag());

        // Neither Escape nor a press beside the panel closes it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog.isOpen());
        finish(f, phase);
    }

    void laterHidesAndForgets() {
        test::Fixture f;
        QWidget host;
        host.resize(1280, 880);
        host.show();
        UpdateDialog dialog(&host, f.store, f.commands);
        reach(f, Phase::Available, false);
        button(dialog, u"稍后提醒"_s)->click();
        QVERIFY(!dialog.isOpen());
        QVERIFY(!f.store.dialogVisible());
        QVERIFY(!f.store.versionInfo());
        QCOMPARE(f.ctx.preferences().get(f.store.ignoredVersionKey()), std::nullopt);
    }

    void downloadAndCancel() {
        test::Fixture f;
        QWidget host;
        host.resize(1280, 880);
        host.show();
        UpdateDialog dialog(&host, f.store, f.commands);
        reach(f, Phase::Available, false);
        button(dialog, u"下载并安装"_s)->click();
        f.shell.progress(50, 100);
        QCOMPARE(text(dialog, "updateState"), u"正在应用内下载安装包：50%"_s);
        button(dialog, u"取消下载"_s)->click();
        QCOMPARE(text(dialog, "updateState"), u"正在应用内下载安装包：0%"_s);
        QTRY_COMPARE(visibleButtons(dialog),
                     (QStringList{u"忽略此版本"_s, u"稍后提醒"_s, u"下载并安装"_s}));
    }

    // Progress changes the state line, the bar and the button; nothing is styled or laid out anew.
    void progressChangesOnlyItsOwnParts() {
        test::Fixture f;
        QWidget host;
        host.resize(1280, 880);
        host.show();
        UpdateDialog dialog(&host, f.store, f.commands);
        auto pending = reach(f, Phase::Downloading, false);
        auto* state = dialog.findChild<QLabel*>(u"updateState"_s);
        auto* counter = new PolishCounter;
        counter->setParent(&dialog); // outlives the label, which goes first
        state->setStyle(counter);
        counter->polishes = 0;
        for (int received = 38; received <= 60; ++received)
            f.shell.progress(received, 100);

        QCOMPARE(counter->polishes, 0);
        QCOMPARE(text(dialog, "updateState"), u"正在应用内下载安装包：60%"_s);
        QCOMPARE(dialog.findChild<QProgressBar*>(u"updateProgress"_s)->value(), 60);
        QCOMPARE(visibleButtons(dialog), (QStringList{u"取消下载"_s, u"-下载中 60%"_s}));
        finish(f, Phase::Downloading);
        QTRY_COMPARE(visibleButtons(dialog),
                     (QStringList{u"忽略此版本"_s, u"稍后提醒"_s, u"下载并安装"_s}));
    }

    // "关闭应用" of a required update ends the program through the shell.
    void closeApplicationEndsTheProgram() {
        test::Fixture f;
        int quits = 0;
        Shell shell(f.commands, [&quits] { ++quits; });
        QWidget host;
        host.resize(1280, 880);
        host.show();
        UpdateDialog dialog(&host, f.store, f.commands);
        reach(f, Phase::Available, true);
        button(dialog, u"关闭应用"_s)->click();
        QTRY_COMPARE(quits, 1);
    }

    void percentRule_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("percent");
        QTest::newRow("below zero") << -0.2 << 0;
        QTest::newRow("rounds down") << 0.3749 << 37;
        QTest::newRow("rounds half up") << 0.375 << 38;
        QTest::newRow("above one") << 1.7 << 100;
    }
    void percentRule() {
        QFETCH(double, progress);
        QFETCH(int, percent);
        QCOMPARE(downloadPercent(progress), percent);
    }

private:
    // Drives the store into a phase; returns the task that is still waiting in it, if any.
    static std::optional<QCoro::Task<>> reach(test::Fixture& f, Phase phase, bool forced) {
        f.reply(test::offer(901, forced));
        if (phase == Phase::Checking) { // the check after the offer waits for its answer
            auto gated = test::FakeTransport::envelope(test::offer(901, forced));
            gated.gate = s_gate = std::make_shared<Notifier>();
            f.ctx.transport().on("GET", test::checkPath, gated);
        }
        f.wait(f.store.checkOnStartup());
        switch (phase) {
        case Phase::Available:
            return std::nullopt;
        case Phase::Checking:
            return f.store.relaunchInstaller();
        case Phase::Launching:
            f.shell.launchGate = std::make_shared<Notifier>();
            break;
        default:
            break;
        }
        auto update = f.store.startUpdate();
        if (phase == Phase::Downloading) {
            f.shell.progress(37, 100);
            return update;
        }
        f.shell.finishDownload(phase == Phase::Error
                                   ? CommandResult::fail(u"安装包下载失败：网络连接异常"_s)
                                   : CommandResult::ok(test::installerPath));
        if (phase == Phase::Launching) {
            (void)QTest::qWaitFor([&f] { return f.store.status() == UpdateStatus::Launching; });
            return update;
        }
        QCoro::waitFor(std::move(update));
        return std::nullopt;
    }

    static void finish(test::Fixture& f, Phase phase) {
        if (phase == Phase::Downloading)
            f.shell.finishDownload(CommandResult::fail(u"CANCELLED"_s));
        if (phase == Phase::Launching)
            Q_EMIT f.shell.launchGate->fired();
        if (phase == Phase::Checking && s_gate)
            Q_EMIT s_gate->fired();
        QTest::qWait(0);
    }

    static QString text(const QWidget& dialog, const char* name) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : u"<missing>"_s;
    }

    static QStringList visibleButtons(const QWidget& dialog) {
        QList<QPushButton*> shown;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isVisible())
                shown.append(b);
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        QStringList texts;
        for (QPushButton* b : shown)
            texts.append((b->isEnabled() ? QString() : u"-"_s) + b->text());
        return texts;
    }

    static QPushButton* button(const QWidget& dialog, const QString& text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }

    static void saveScreenshot(QWidget& host, const char* name) {
        QString file = QString::fromUtf8(name);
        file.replace(u", "_s, u"-"_s).replace(u' ', u'-');
        test::saveScreenshot(&host, u"update-dialog-" + file, 0);
    }

    static inline std::shared_ptr<Notifier> s_gate;
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
