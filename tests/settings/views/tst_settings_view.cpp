#include "clinic/payment_fixtures.h"
#include "core/diagnostic_log.h"
#include "demo/demo_switches.h"
#include "settings/price_multiplier_store.h"
#include "settings/settings_texts.h"
#include "settings/views/close_button_dialog.h"
#include "settings/views/multiplier_slider.h"
#include "settings/views/settings_entry.h"
#include "settings/views/settings_view.h"
#include "settings_screen.h"
#include "window/views/close_behavior_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using namespace hc::test;

namespace {

const QString kMultiplier = QStringLiteral("/auth/price-multiplier");

using FakeScreen = SettingsScreen<TestContext>;

QList<double> savedValues(FakeTransport& transport) {
    QList<double> values;
    for (const HttpRequest& request : transport.sent()) {
        if (request.method == "PUT" && FakeTransport::pathOf(request.url) == kMultiplier)
            values.append(QJsonDocument::fromJson(request.body.value_or(QByteArray()))
                              .object()
                              .value(u"price_multiplier")
                              .toDouble());
    }
    return values;
}

SettingsView* openLoaded(FakeScreen& s, double multiplier) {
    s.ctx.transport().on("GET", kMultiplier,
                         FakeTransport::envelope(QJsonObject{{u"price_multiplier"_s, multiplier}}));
    s.ctx.transport().on("PUT", kMultiplier, FakeTransport::envelope(QJsonObject()));
    auto* page = s.template open<SettingsView>();
    if (!QTest::qWaitFor([page] { return !page->multiplierLoading(); }))
        qWarning("the multiplier never loaded");
    return page;
}

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Memory-only secrets: the page says that unsent drafts are not kept.
    void saysWhenDraftsAreNotKept() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        const auto labels = page->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* label) {
            return label->text() == settingsTexts::draftsNotKept && !label->isHidden();
        }));
    }

    void multiplierReads_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("current");
        QTest::newRow("1 is off") << 1.0 << "关闭"
                                  << "当前：关闭（显示真实价格）";
        QTest::newRow("2") << 2.0 << "2.0x"
                           << "当前：2.0倍";
    }
    void multiplierReads() {
        QFETCH(double, multiplier);
        FakeScreen s;
        SettingsView* page = openLoaded(s, multiplier);
        QTEST(page->multiplierValue()->text(), "value");
        QTEST(page->multiplierSlider()->currentText(), "current");
        QTEST(page->multiplierSlider()->slider()->toolTip(), "value");
        s.shoot(QStringLiteral("settings-") + QString::fromUtf8(QTest::currentDataTag()));
    }

    // A drag saves its last value once; a change still waiting when the page goes away is
    // saved at once, by the store that outlives the page.
    void multiplierSavedOnceAndOnLeaving() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        QSlider* slider = page->multiplierSlider()->slider();
        for (const int steps : {12, 15, 18, 20})
            slider->setValue(steps);
        QCOMPARE(page->multiplierValue()->text(), u"2.0x"_s);
        PriceMultiplierStore& store = s.ctx.app().priceMultiplier();
        QTRY_VERIFY(!store.hasPendingChange());
        QCOMPARE(savedValues(s.ctx.transport()), QList<double>{2.0});

        slider->setValue(35);
        QVERIFY(store.hasPendingChange());
        delete page; // the doctor leaves before the slider has rested
        QVERIFY(!store.hasPendingChange());
        QTRY_COMPARE(savedValues(s.ctx.transport()), (QList<double>{2.0, 3.5}));
    }

    // Beside the version: the log's folder, opened through the desktop; a refusal is said.
    void logFolderEntry_data() {
        QTest::addColumn<bool>("logging");
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true << true;
        QTest::newRow("refused") << true << false;
        QTest::newRow("no log this run") << false << false;
    }
    void logFolderEntry() {
        QFETCH(bool, logging);
        QFETCH(bool, opens);
        FakeScreen s;
        FakeDesktop desktop;
        if (!opens)
            desktop.openAnswer = Status::fail(u"系统无法打开文件夹：/logs"_s);
        s.view.desktop = &desktop;
        QTemporaryDir dir;
        DiagnosticLog log(dir.filePath(u"logs"_s), s.ctx.clock());
        QVERIFY(log.open(u"settings"_s));
        if (logging)
            trail::setSink(&log);
        const auto uninstall = qScopeGuard([] { trail::setSink(nullptr); });
        SettingsView* page = openLoaded(s, 1.0);
        SettingsEntry* entry = page->entry(settingsTexts::openLogFolder);
        QCOMPARE(entry != nullptr, logging);
        if (!entry)
            return;
        QCOMPARE(entry->description(), QDir::toNativeSeparators(log.folder()));
        Q_EMIT entry->activated();
        QTRY_COMPARE(desktop.folders, QStringList{log.folder()});
        QCOMPARE(s.noticeTexts(),
                 opens ? QStringList{} : QStringList{u"系统无法打开文件夹：/logs"_s});
        if (!opens)
            return;
        if (auto* scroll = page->findChild<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        s.shoot(u"settings-log-folder"_s);
    }

    void closeButtonPreference() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        SettingsEntry* entry = page->entry(QStringLiteral("关闭按钮行为"));
        QVERIFY(entry);
        QCOMPARE(entry->description(), u"尚未设置：点击关闭时会先询问"_s);

        Q_EMIT entry->activated();
        CloseButtonDialog* dialog = page->closeDialog();
        QTRY_VERIFY(dialog->isOpen());
        QVERIFY(dialog->trayChoice()->isSelected());
        QVERIFY(!dialog->unsetHint()->isHidden());
        QVERIFY(dialog->resetButton()->isHidden());
        QVERIFY(dialog->confirmBox()->isHidden());
        s.shoot(QStringLiteral("close-button-dialog"));

        Q_EMIT dialog->exitChoice()->chosen();
        QVERIFY(!dialog->confirmBox()->isHidden());
        dialog->confirmBox()->setChecked(false);
        dialog->saveButton()->click();
        QCOMPARE(entry->description(), u"直接退出程序"_s);
        QCOMPARE(s.ctx.preferences().get(QStringLiteral("close_behavior")).value_or(QString()),
                 u"exit"_s);
        QCOMPARE(
            s.ctx.preferences().get(QStringLiteral("exit_confirm_enabled")).value_or(QString()),
            u"false"_s);

        Q_EMIT entry->activated();
        QTRY_VERIFY(dialog->isOpen());
        QVERIFY(dialog->exitChoice()->isSelected());
        QVERIFY(!dialog->confirmBox()->isChecked());
        QVERIFY(dialog->unsetHint()->isHidden());
        QVERIFY(!dialog->resetButton()->isHidden());
        dialog->resetButton()->click();
        QCOMPARE(entry->description(), u"尚未设置：点击关闭时会先询问"_s);
        QVERIFY(!s.ctx.preferences().get(QStringLiteral("close_behavior")));
    }

    // The page goes (navigation, an ended session) while its dialog is open: the dialog goes too.
    void closeDialogGoesWithThePage() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        Q_EMIT page->entry(QStringLiteral("关闭按钮行为"))->activated();
        QPointer<CloseButtonDialog> dialog = page->closeDialog();
        QTRY_VERIFY(dialog->isOpen());
        delete page;
        QVERIFY(!dialog);
    }

    // The check by hand runs on the program's update store: a newer version on offer opens
    // the prompt, anything else is told as a notice.
    void manualUpdateCheck_data() {
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QString>("fail");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("newer version") << "1"
                                       << "" << true << QStringList();
        QTest::newRow("up to date") << ""
                                    << "" << false << QStringList{u"当前已是最新版本"_s};
        QTest::newRow("check fails")
            << ""
            << "check-version" << false
            << QStringList{u"检查更新失败：版本检查失败: 网络请求失败: 500"_s};
    }
    void manualUpdateCheck() {
        QFETCH(QString, offer);
        QFETCH(QString, fail);
        SettingsScreen<DemoContext> s;
        s.ctx.preferences().set(demo::switchKeys::update, offer);
        s.ctx.preferences().set(demo::switchKeys::fail, fail);
        auto* page = s.open<SettingsView>();
        SettingsEntry* entry = page->entry(QStringLiteral("检查更新"));
        QCOMPARE(entry->description(), u"当前版本：v8.1.23（构建 833）"_s);
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY(!entry->isBusy());
        QTEST(s.prompt->isOpen(), "prompt");
        QTEST(s.noticeTexts(), "notices");
        if (s.prompt->isOpen())
            s.shoot(QStringLiteral("manual-update-prompt"));
    }

    // While a check runs a spinner stands in for the arrow and another press does nothing.
    void oneUpdateCheckAtATime() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply held = FakeTransport::envelope(QJsonObject{{u"has_update"_s, false}});
        held.gate = gate;
        const QString path = QStringLiteral("/profile/check-version");
        s.ctx.transport().on("GET", path, held);
        SettingsEntry* entry = page->entry(QStringLiteral("检查更新"));
        QTest::keyClick(entry, Qt::Key_Return);
        QVERIFY(entry->isBusy());
        QTest::keyClick(entry, Qt::Key_Space);
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_COMPARE(s.ctx.transport().count("GET", path), 1);
        Q_EMIT gate->fired();
        QTRY_VERIFY(!entry->isBusy());
        QCOMPARE(s.ctx.transport().count("GET", path), 1);
        QCOMPARE(s.noticeTexts(), QStringList{u"当前已是最新版本"_s});
    }

    void signOutAsksFirst() {
        FakeScreen s;
        SettingsView* page = openLoaded(s, 1.0);
        auto* card = page->findChild<QPushButton*>(QStringLiteral("signOutCard"));
        QVERIFY(card);
        card->click();
        QTRY_COMPARE(s.confirmations.size(), 1);
        QCOMPARE(s.confirmations.first().title, u"确认退出"_s);
        QCOMPARE(s.confirmations.first().confirmText, u"退出登录"_s);
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"
