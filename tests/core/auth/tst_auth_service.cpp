#include "auth_fixture.h"

#include "core/auth/auth_service.h"

#include <QCoroTask>
#include <QTest>

using namespace hc;
using hc::test::AuthFixture;
using hc::test::FakeTransport;

class TestAuthService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signInResults_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        const auto signIn = [](const QJsonValue& token, const QJsonValue& user) {
            return FakeTransport::envelope(
                QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("user_info"), user}});
        };
        QTest::newRow("accepted") << signIn(QStringLiteral("t"), AuthFixture::user(5)) << true
                                  << "登录成功";
        QTest::newRow("refused") << FakeTransport::envelope({}, 400, QStringLiteral("验证码错误"))
                                 << false << "验证码错误";
        QTest::newRow("refused without message")
            << FakeTransport::envelope({}, 400) << false << "登录失败";
        QTest::newRow("no user") << signIn(QStringLiteral("t"), QJsonValue()) << false
                                 << "登录信息不完整，请重试";
        QTest::newRow("blank token") << signIn(QStringLiteral("  "), AuthFixture::user(5)) << false
                                     << "登录信息不完整，请重试";
        QTest::newRow("unreachable")
            << FakeTransport::failure() << false << "登录失败，请检查网络连接";
    }
    void signInResults() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(bool, success);
        QFETCH(QString, message);
        AuthFixture f;
        f.transport().on("POST", QStringLiteral("/auth/login"), reply);
        const int generation = f.ctx.app().requests().loginGeneration();
        const SignInResult result = QCoro::waitFor(f.ctx.app().authService().loginWithSms(
            QStringLiteral("13800000000"), QStringLiteral("123456")));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        QCOMPARE(f.hasAnyCredential(), success);
        QCOMPARE(f.ctx.app().requests().loginGeneration() != generation, success);
    }

    void refreshFailures_data() {
        QTest::addColumn<QString>("sentRefreshToken");
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::newRow("not the stored refresh token")
            << "other" << FakeTransport::envelope({}) << "登录状态已变更，请重试" << -1;
        QTest::newRow("unreachable")
            << "r1" << FakeTransport::failure() << "刷新token失败，请检查网络连接" << -1;
        QTest::newRow("rejected") << "r1"
                                  << FakeTransport::json(
                                         QJsonObject{{QStringLiteral("code"), 1001}}, 401)
                                  << "Token刷新失败" << 401;
        QTest::newRow("refused with code")
            << "r1" << FakeTransport::envelope({}, 40011, QStringLiteral("refresh token 已过期"))
            << "refresh token 已过期" << 40011;
        QTest::newRow("incomplete")
            << "r1"
            << FakeTransport::envelope(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}})
            << "刷新登录信息不完整，请重试" << -1;
    }
    void refreshFailures() {
        QFETCH(QString, sentRefreshToken);
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, message);
        QFETCH(int, code);
        AuthFixture f;
        f.storeSession(QStringLiteral("old"), QStringLiteral("r1"), AuthFixture::user(5));
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"), reply);
        const SignInResult result =
            QCoro::waitFor(f.ctx.app().authService().refreshAccessToken(sentRefreshToken));
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
        QCOMPARE(result.code.value_or(-1), code);
        QCOMPARE(f.preferences().get(storageKeys::token), QStringLiteral("old"));
    }

    void priceMultiplierFallsBackToOne_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<double>("multiplier");
        const auto value = [](const QJsonValue& v) {
            return FakeTransport::envelope(QJsonObject{{QStringLiteral("price_multiplier"), v}});
        };
        QTest::newRow("number") << value(1.5) << 1.5;
        QTest::newRow("numeric text") << value(QStringLiteral("1.2")) << 1.2;
        QTest::newRow("not numeric") << value(QStringLiteral("abc")) << 1.0;
        QTest::newRow("absent") << FakeTransport::envelope(QJsonObject()) << 1.0;
        QTest::newRow("refused") << FakeTransport::envelope({}, 500) << 1.0;
        QTest::newRow("unreachable") << FakeTransport::failure() << 1.0;
    }
    void priceMultiplierFallsBackToOne() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(double, multiplier);
        AuthFixture f;
        f.transport().on("GET", QStringLiteral("/auth/price-multiplier"), reply);
        QCOMPARE(QCoro::waitFor(f.ctx.app().authService().getPriceMultiplier()), multiplier);
    }

    void messageCallTexts_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("done") << FakeTransport::envelope({}) << true << "密码修改成功";
        QTest::newRow("refused") << FakeTransport::envelope({}, 400, QStringLiteral("原密码错误"))
                                 << false << "原密码错误";
        QTest::newRow("refused silently")
            << FakeTransport::envelope({}, 400) << false << "修改密码失败";
        QTest::newRow("unreachable")
            << FakeTransport::failure() << false << "修改密码失败，请检查网络连接";
    }
    void messageCallTexts() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(bool, success);
        QFETCH(QString, message);
        AuthFixture f;
        f.transport().on("POST", QStringLiteral("/auth/change-password"), reply);
        const MessageResult result = QCoro::waitFor(f.ctx.app().authService().changePassword(
            QStringLiteral("old123"), QStringLiteral("new123")));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
    }

    void logoutClearsFirstEvenWhenTheReportFails() {
        AuthFixture f;
        f.storeSession(QStringLiteral("old"), QStringLiteral("r1"), AuthFixture::user(5));
        f.transport().on("POST", QStringLiteral("/auth/logout"), FakeTransport::failure());
        QVERIFY(!QCoro::waitFor(f.ctx.app().authService().logout()));
        QVERIFY(!f.hasAnyCredential());
        QVERIFY(f.transport()
                    .last("POST", QStringLiteral("/auth/logout"))
                    ->headers.contains({QByteArray("Authorization"), QByteArray("Bearer old")}));
        QVERIFY(QCoro::waitFor(f.ctx.app().authService().logout())); // nothing to report
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/logout")), 1);
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
