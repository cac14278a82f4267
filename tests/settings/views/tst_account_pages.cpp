#include "frame/views/sub_page_header.h"
#include "settings/personal_info_editor.h"
#include "settings/views/change_password_view.h"
#include "settings/views/multiplier_slider.h"
#include "settings/views/personal_info_view.h"
#include "settings_screen.h"
#include "ui/busy_button.h"
#include "ui/password_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using namespace hc::test;

namespace {

using Screen = SettingsScreen<TestContext>;

const QString kHasPassword = QStringLiteral("/auth/has-password");
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");

PersonalInfoView* openPersonalInfo(Screen& s) {
    FakeTransport& t = s.ctx.transport();
    t.on("GET", QStringLiteral("/profile"),
         FakeTransport::envelope(QJsonObject{{u"id"_s, 1001},
                                             {u"real_name"_s, u"林清和"_s},
                                             {u"hospital"_s, u"禾川中医诊所"_s},
                                             {u"title"_s, u"主治医师"_s},
                                             {u"phone"_s, u"13812345678"_s},
                                             {u"email"_s, u"lin@clinic.cn"_s},
                                             {u"bio"_s, u"擅长脾胃病"_s}}));
    t.on("GET", QStringLiteral("/auth/price-multiplier"),
         FakeTransport::envelope(QJsonObject{{u"price_multiplier"_s, 1.8}}));
    auto* page = s.open<PersonalInfoView>();
    if (!QTest::qWaitFor([page] { return !page->showsLoading(); }))
        qWarning("the profile never loaded");
    return page;
}

ChangePasswordView* openPassword(Screen& s, const FakeTransport::Reply& hasPassword) {
    s.ctx.transport().on("GET", kHasPassword, hasPassword);
    s.router.push(routeNames::settings);
    s.router.push(routeNames::changePassword);
    auto* page = s.open<ChangePasswordView>();
    page->setReturnDelay(10);
    if (!QTest::qWaitFor([page] { return page->mode().has_value(); }))
        qWarning("the password mode never arrived");
    return page;
}

} // namespace

class TestAccountPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void personalInfoShowsTheProfile() {
        Screen s;
        PersonalInfoView* page = openPersonalInfo(s);
        QCOMPARE(page->nameField()->text(), u"林清和"_s); // no doctor name: the real name
        QVERIFY(page->nameField()->isReadOnly());
        QCOMPARE(page->phoneField()->text(), u"138****5678"_s);
        QCOMPARE(page->titleField()->text(), u"主治医师"_s);
        QCOMPARE(page->bioCounter()->text(), u"5/200字"_s);
        QCOMPARE(page->multiplierSlider()->currentText(), u"当前：1.8倍"_s);
        QVERIFY(page->saveButton()->isEnabled());
        s.shoot(QStringLiteral("personal-info"));
    }

    // 250 pasted characters keep the first 200; the 200th is a surrogate pair, kept whole.
    void pastedIntroductionKeeps200() {
        Screen s;
        PersonalInfoView* page = openPersonalInfo(s);
        const QString kept = QString(199, QChar(u'医')) + kSmile;
        QGuiApplication::clipboard()->setText(kept + QString(50, QChar(u'方')));
        page->bioField()->selectAll();
        page->bioField()->paste();
        QCOMPARE(page->bioField()->toPlainText(), kept);
        QCOMPARE(page->bioCounter()->text(), u"200/200字"_s);

        page->titleField()->selectAll();
        page->titleField()->paste();
        QCOMPARE(page->titleField()->text(), kept);
        s.shoot(QStringLiteral("personal-info-bio-limit"));
    }

    void saveShowsItsProgress() {
        Screen s;
        PersonalInfoView* page = openPersonalInfo(s);
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply held = FakeTransport::envelope(QJsonObject());
        held.gate = gate;
        s.ctx.transport().on("PUT", QStringLiteral("/profile"), held);
        s.ctx.transport().on("PUT", QStringLiteral("/auth/price-multiplier"),
                             FakeTransport::envelope(QJsonObject()));
        page->saveButton()->click();
        QTRY_VERIFY(page->saveButton()->isBusy());
        page->saveButton()->click(); // one save at a time
        Q_EMIT gate->fired();
        QTRY_COMPARE(s.noticeTexts(), QStringList{u"个人信息保存成功"_s});
        QCOMPARE(s.ctx.transport().count("PUT", QStringLiteral("/profile")), 1);
        QVERIFY(!page->saveButton()->isBusy());
        QVERIFY(!page->showsLoading());
    }

    // The service could not say whether the doctor has a password: they can set one.
    void failedQuestionMeansSetMode() {
        Screen s;
        ChangePasswordView* page =
            openPassword(s, FakeTransport::json(QJsonObject{{u"code"_s, 500}}, 500));
        QCOMPARE(*page->mode(), passwordForm::Mode::Set);
        QCOMPARE(page->heading()->text(), u"设置密码"_s);
        QVERIFY(!page->oldField()->isVisibleTo(page));
        QCOMPARE(page->submitButton()->label(), u"确认设置"_s);
        QVERIFY(page->tips()->text().endsWith(u"3. 验证码登录仍然可用"_s));
        s.shoot(QStringLiteral("password-set"));
    }

    void changeModeErrorsThenSuccessGoesBack() {
        Screen s;
        ChangePasswordView* page =
            openPassword(s, FakeTransport::envelope(QJsonObject{{u"has_password"_s, true}}));
        QCOMPARE(*page->mode(), passwordForm::Mode::Change);
        QVERIFY(page->oldField()->isVisibleTo(page));
        page->newField()->setText(QStringLiteral("12345"));
        page->confirmField()->setText(QStringLiteral("12345"));
        QTest::keyClick(page->newField(), Qt::Key_Return);
        QCOMPARE(page->oldError()->text(), u"请输入旧密码"_s);
        QCOMPARE(page->newError()->text(), u"密码至少6位"_s);
        QCOMPARE(page->confirmError()->text(), QString());
        s.shoot(QStringLiteral("password-change-errors"));
        QCOMPARE(s.ctx.transport().count("POST", QStringLiteral("/auth/change-password")), 0);

        s.ctx.transport().on("POST", QStringLiteral("/auth/change-password"),
                             FakeTransport::envelope(QJsonObject()));
        page->oldField()->setText(QStringLiteral("old-secret"));
        page->newField()->setText(QStringLiteral("new-secret"));
        page->confirmField()->setText(QStringLiteral("new-secret"));
        page->submit();
        QTRY_COMPARE(s.noticeTexts(), QStringList{u"密码修改成功"_s});
        QTRY_COMPARE(s.router.current().name(), routeNames::settings);
        QCOMPARE(s.ctx.transport().count("POST", QStringLiteral("/auth/change-password")), 1);
    }

    void refusedChangeShowsTheServiceMessage() {
        Screen s;
        ChangePasswordView* page =
            openPassword(s, FakeTransport::envelope(QJsonObject{{u"has_password"_s, true}}));
        s.ctx.transport().on(
            "POST", QStringLiteral("/auth/change-password"),
            FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("旧密码错误")));
        page->oldField()->setText(QStringLiteral("wrong-one"));
        page->newField()->setText(QStringLiteral("new-secret"));
        page->confirmField()->setText(QStringLiteral("new-secret"));
        page->submit();
        QTRY_COMPARE(s.noticeTexts(), QStringList{u"旧密码错误"_s});
        QCOMPARE(s.router.current().name(), routeNames::changePassword);
        QVERIFY(!page->submitButton()->isBusy());
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
