#include "session_view_fixture.h"

#include "session/views/login_view.h"
#include "support/demo_context.h"
#include "support/test_context.h"
#include "ui/busy_button.h"
#include "ui/password_input.h"

#include <QApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace hc;
using hc::test::FakeTransport;

namespace {

using ScriptedFixture = test::SessionViewFixture<test::TestContext>;
using DemoFixture = test::SessionViewFixture<test::DemoContext>;

void composeThenEnter(QLineEdit* field, const QString& preedit) {
    QInputMethodEvent compose(preedit, {});
    QApplication::sendEvent(field, &compose);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestLoginView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void invalidFieldsShowTheirMessages_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("phoneError");
        QTest::addColumn<QString>("secretError");
        const int code = int(LoginView::Tab::Code);
        const int password = int(LoginView::Tab::Password);
        QTest::newRow("code: empty") << code << ""
                                     << ""
                                     << "请输入手机号"
                                     << "请输入验证码";
        QTest::newRow("code: short") << code << "1380000"
                                     << "123"
                                     << "请输入正确的手机号"
                                     << "请输入6位验证码";
        QTest::newRow("password: empty") << password << "13800000000"
                                         << ""
                                         << ""
                                         << "请输入密码";
        QTest::newRow("password: short") << password << "13800000000"
                                         << "12345"
                                         << ""
                                         << "密码至少6位";
    }
    void invalidFieldsShowTheirMessages() {
        QFETCH(int, tab);
        QFETCH(QString, phone);
        QFETCH(QString, secret);
        QFETCH(QString, phoneError);
        QFETCH(QString, secretError);
        ScriptedFixture f;
        LoginView view(f.view, {});
        view.selectTab(LoginView::Tab(tab));
        view.phoneField()->setText(phone);
        QLineEdit* secretField = tab == int(LoginView::Tab::Code)
                                     ? view.codeField()
                                     : static_cast<QLineEdit*>(view.passwordField());
        secretField->setText(secret);
        QTest::mouseClick(view.submitButton(), Qt::LeftButton);

        QCOMPARE(view.phoneError()->text(), phoneError);
        QLabel* secretLabel =
            tab == int(LoginView::Tab::Code) ? view.codeError() : view.passwordError();
        QCOMPARE(secretLabel->text(), secretError);
        QVERIFY(f.ctx.transport().sent().isEmpty());

        view.selectTab(LoginView::Tab(1 - tab));
        QVERIFY(view.phoneError()->text().isEmpty());
        QVERIFY(secretLabel->text().isEmpty());
    }

    void typedDigitsOnly() {
        ScriptedFixture f;
        LoginView view(f.view, {});
        QTest::keyClicks(view.phoneField(), QStringLiteral("138a-0000 0000999"));
        QCOMPARE(view.phoneField()->text(), QStringLiteral("13800000000"));
        QTest::keyClicks(view.codeField(), QStringLiteral("12 34x5678"));
        QCOMPARE(view.codeField()->text(), QStringLiteral("123456"));
    }

    void smsButtonCountsDown() {
        ScriptedFixture f;
        f.ctx.transport().on("POST", QStringLiteral("/auth/doctor-send-code"),
                             FakeTransport::envelope({}));
        LoginView view(f.view, {});
        BusyButton* button = view.smsButton();

        view.phoneField()->setText(QStringLiteral("1380000"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.lastNotice(), QStringLiteral("请输入正确的手机号"));
        QVERIFY(f.ctx.transport().sent().isEmpty());

        view.phoneField()->setText(QStringLiteral("13800000000"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(f.lastNotice(), QStringLiteral("验证码已发送"));
        QCOMPARE(button->label(), QStringLiteral("60s"));
        QVERIFY(!button->isEnabled());
        for (int i = 0; i < 60; ++i)
            f.ctx.app().auth().countdownTick();
        QCOMPARE(button->label(), QStringLiteral("获取验证码"));
        QVERIFY(!button->isEnabled());
        f.ctx.app().auth().countdownTick();
        QVERIFY(button->isEnabled());
    }

    void smsSendFailureShowsUnderTheCode() {
        ScriptedFixture f;
        f.ctx.transport().on(
            "POST", QStringLiteral("/auth/doctor-send-code"),
            FakeTransport::envelope({}, 400, QStringLiteral("今日发送次数已达上限")));
        LoginView view(f.view, {});
        view.phoneField()->setText(QStringLiteral("13800000000"));
        QTest::mouseClick(view.smsButton(), Qt::LeftButton);
        QTRY_COMPARE(view.codeError()->text(), QStringLiteral("今日发送次数已达上限"));
        QVERIFY(view.smsButton()->isEnabled());
    }

    void refusedSignInShowsTheBannerUntilClosed() {
        ScriptedFixture f;
        f.ctx.transport().on("POST", QStringLiteral("/auth/doctor-password-login"),
                             FakeTransport::envelope({}, 400, QStringLiteral("密码错误")));
        LoginView view(f.view, {});
        view.show();
        view.selectTab(LoginView::Tab::Password);
        view.phoneField()->setText(QStringLiteral("13800000000"));
        view.passwordField()->setText(QStringLiteral("secret1"));
        QTest::keyClick(view.passwordField(), Qt::Key_Return);
        QTRY_VERIFY(view.errorBanner()->isVisible());
        QCOMPARE(view.errorBanner()->findChild<QLabel*>(QStringLiteral("loginErrorText"))->text(),
                 QStringLiteral("密码错误"));
        QCOMPARE(view.submitButton()->label(), QStringLiteral("登 录"));
        QCOMPARE(view.bannerCloseButton()->accessibleName(), QStringLiteral("关闭提示"));
        QTest::mouseClick(view.bannerCloseButton(), Qt::LeftButton);
        QVERIFY(!view.errorBanner()->isVisible());
        QVERIFY(!f.ctx.app().auth().errorMessage());
    }

    void busySubmitWhileSigningIn() {
        ScriptedFixture f;
        auto gate = std::make_shared<Notifier>();
        auto reply = FakeTransport::envelope({}, 400, QStringLiteral("验证码错误"));
        reply.gate = gate;
        f.ctx.transport().on("POST", QStringLiteral("/auth/login"), reply);
        LoginView view(f.view, {});
        view.phoneField()->setText(QStringLiteral("13800000000"));
        view.codeField()->setText(QStringLiteral("123456"));
        view.submit();
        QCOMPARE(view.submitButton()->label(), QStringLiteral("登录中"));
        QVERIFY(view.submitButton()->isBusy());
        QVERIFY(!view.submitButton()->isEnabled());
        Q_EMIT gate->fired();
        QTRY_COMPARE(view.submitButton()->label(), QStringLiteral("登 录"));
    }

    // The key paths wait for a running sign-in or code request as the buttons do: a second
    // sign-in would spend the one-time code.
    void keysDoNotStartASecondAction() {
        ScriptedFixture f;
        auto gate = std::make_shared<Notifier>();
        auto signIn = FakeTransport::envelope({}, 400, QStringLiteral("验证码错误"));
        signIn.gate = gate;
        f.ctx.transport().on("POST", QStringLiteral("/auth/login"), signIn);
        f.ctx.transport().on("POST", QStringLiteral("/auth/login"),
                             FakeTransport::envelope({}, 400, QStringLiteral("验证码错误")));
        auto sms = FakeTransport::envelope({});
        sms.gate = gate;
        f.ctx.transport().on("POST", QStringLiteral("/auth/doctor-send-code"), sms);
        LoginView view(f.view, {});
        view.phoneField()->setText(QStringLiteral("13800000000"));
        view.codeField()->setText(QStringLiteral("123456"));

        QTest::keyClick(view.codeField(), Qt::Key_Return);
        QTest::keyClick(view.codeField(), Qt::Key_Return);
        QTest::keyClick(view.phoneField(), Qt::Key_Enter);
        (void)f.ctx.app().auth().sendSmsCode(QStringLiteral("13800000000"));
        (void)f.ctx.app().auth().sendSmsCode(QStringLiteral("13800000000"));
        QCOMPARE(f.ctx.transport().count("POST", QStringLiteral("/auth/login")), 1);
        QCOMPARE(f.ctx.transport().count("POST", QStringLiteral("/auth/doctor-send-code")), 1);
        Q_EMIT gate->fired();
        QTRY_COMPARE(view.submitButton()->label(), QStringLiteral("登 录"));
        QTest::keyClick(view.codeField(), Qt::Key_Return); // finished: the next attempt may go
        QTRY_COMPARE(f.ctx.transport().count("POST", QStringLiteral("/auth/login")), 2);
        QTRY_COMPARE(view.submitButton()->label(), QStringLiteral("登 录"));
    }

    // An empty message is no message; a message of an ended session does not outlive it.
    void bannerShowsOnlyAMessageOfThisSession() {
        ScriptedFixture f;
        f.ctx.transport().on("POST", QStringLiteral("/auth/doctor-password-login"),
                             FakeTransport::envelope({}, 400, QStringLiteral("密码错误")));
        auto gate = std::make_shared<Notifier>();
        auto setPassword = FakeTransport::envelope({});
        setPassword.gate = gate;
        f.ctx.transport().on("POST", QStringLiteral("/auth/set-password"), setPassword);
        LoginView view(f.view, {});
        view.show();
        AuthStore& auth = f.ctx.app().auth();

        auto pending = auth.setPassword(QStringLiteral("secret1")); // empties the message first
        QCOMPARE(auth.errorMessage(), std::optional<QString>(QString()));
        QVERIFY(!view.errorBanner()->isVisible());
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(pending));
        auth.clearError();

        view.selectTab(LoginView::Tab::Password);
        view.phoneField()->setText(QStringLiteral("13800000000"));
        view.passwordField()->setText(QStringLiteral("secret1"));
        view.submit();
        QTRY_VERIFY(view.errorBanner()->isVisible());
        auth.clearSession();
        QVERIFY(!auth.errorMessage());
        QVERIFY(!view.errorBanner()->isVisible());
    }

    void enterDuringCompositionDoesNotSubmit() {
        ScriptedFixture f;
        LoginView view(f.view, {});
        composeThenEnter(view.phoneField(), QStringLiteral("zhang"));
        QVERIFY(view.phoneError()->text().isEmpty());
        composeThenEnter(view.phoneField(), QString()); // composition ended
        QCOMPARE(view.phoneError()->text(), QStringLiteral("请输入手机号"));
    }

    void signInThroughTheDemoBackendOpensTheWorkbench() {
        DemoFixture f;
        f.router.markInitialized();
        f.router.replace(routeNames::login);
        LoginView view(f.view, {});
        QTest::keyClicks(view.phoneField(), QStringLiteral("13800000000"));
        QTest::keyClicks(view.codeField(), QStringLiteral("123456"));
        QTest::keyClick(view.codeField(), Qt::Key_Enter);
        QTRY_COMPARE(f.router.current().name(), routeNames::workbench);
        QCOMPARE(f.ctx.app().auth().currentUser()->id, 1001);
    }

    void passwordToggleKeepsTheFocus() {
        QWidget window;
        PasswordInput input(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input.setFocus();
        input.setText(QStringLiteral("secret1"));
        QToolButton* toggle = input.toggleButton();
        QCOMPARE(toggle->accessibleName(), QStringLiteral("显示密码"));
        QCOMPARE(input.echoMode(), QLineEdit::Password);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(input.echoMode(), QLineEdit::Normal);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->accessibleName(), QStringLiteral("隐藏密码"));
        QVERIFY(input.hasFocus());

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(input.echoMode(), QLineEdit::Password);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("显示密码"));
    }
};

QTEST_MAIN(TestLoginView)
#include "tst_login_view.moc"
