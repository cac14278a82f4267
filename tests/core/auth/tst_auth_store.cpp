#include "auth_fixture.h"

#include "core/service_client.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace hc;
using hc::test::AuthFixture;
using hc::test::FakeTransport;

namespace {

QByteArray authorizationOf(const HttpRequest* request) {
    if (!request)
        return {};
    for (const auto& [name, value] : request->headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

class TestAuthStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoreRefreshesInTheBackgroundOnlyWithinAnHour_data() {
        QTest::addColumn<int>("minutesLeft");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("59 minutes") << 59 << 1;
        QTest::newRow("61 minutes") << 61 << 0;
    }
    void restoreRefreshesInTheBackgroundOnlyWithinAnHour() {
        QFETCH(int, minutesLeft);
        QFETCH(int, refreshes);
        AuthFixture f;
        f.storeSession(f.tokenFor(minutesLeft), QStringLiteral("r1"), AuthFixture::user(7));
        auto gate = std::make_shared<Notifier>();
        auto reply = AuthFixture::signInReply(f.tokenFor(600), AuthFixture::user(7), {});
        reply.gate = gate;
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"), reply);

        QCoro::waitFor(f.auth().initializeAuth());
        // Signed in at once, while the refresh (if any) is still under way.
        QVERIFY(f.auth().isLoggedIn());
        QCOMPARE(f.auth().currentUser()->id, 7);
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/refresh-token")), refreshes);
        Q_EMIT gate->fired();
        QVERIFY(QCoro::waitFor(f.auth().manualRefreshToken())); // joins the one under way
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/refresh-token")), refreshes);
    }

    void expiredTokenThatCannotBeRefreshedEndsSignedOut_data() {
        QTest::addColumn<bool>("withRefreshToken");
        QTest::addColumn<FakeTransport::Reply>("refreshReply");
        QTest::newRow("refresh rejected with 401")
            << true
            << FakeTransport::json(QJsonObject{{QStringLiteral("code"), 401},
                                               {QStringLiteral("message"), QStringLiteral("x")}},
                                   401);
        QTest::newRow("refresh token invalid")
            << true << FakeTransport::envelope({}, 400, QStringLiteral("refresh token 无效"));
        QTest::newRow("refresh unreachable") << true << FakeTransport::failure();
        QTest::newRow("no refresh token") << false << FakeTransport::failure();
    }
    void expiredTokenThatCannotBeRefreshedEndsSignedOut() {
        QFETCH(bool, withRefreshToken);
        QFETCH(FakeTransport::Reply, refreshReply);
        AuthFixture f;
        const QString expired = f.tokenFor(-5);
        f.storeSession(expired,
                       withRefreshToken ? std::optional(QStringLiteral("r1")) : std::nullopt,
                       AuthFixture::user(7));
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"), refreshReply);
        f.transport().on("POST", QStringLiteral("/auth/logout"), FakeTransport::envelope({}));

        QCoro::waitFor(f.auth().initializeAuth());
        QVERIFY(!f.auth().isLoggedIn());
        QCOMPARE(f.auth().loginStatus(), AuthStore::LoginStatus::Initial);
        QVERIFY(!f.hasAnyCredential());
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(authorizationOf(f.transport().last("POST", QStringLiteral("/auth/logout"))),
                 "Bearer " + expired.toUtf8());
    }

    void storedTokenWithoutUserRestoresNothingVisible() {
        AuthFixture f;
        f.storeSession(f.tokenFor(600), QStringLiteral("r1"), std::nullopt);
        QCoro::waitFor(f.auth().initializeAuth());
        QVERIFY(!f.auth().currentUser());
        QVERIFY(!f.auth().isLoggedIn());
    }

    void onlyTheLatestOfTwoSignInsTakesEffect() {
        AuthFixture f;
        auto gate = std::make_shared<Notifier>();
        auto first = AuthFixture::signInReply(f.tokenFor(600, 1), AuthFixture::user(1), {});
        first.gate = gate;
        f.transport().on("POST", QStringLiteral("/auth/doctor-password-login"), first);
        f.transport().on("POST", QStringLiteral("/auth/doctor-password-login"),
                         AuthFixture::signInReply(f.tokenFor(600, 2), AuthFixture::user(2), {}));

        auto earlier =
            f.auth().loginWithPassword(QStringLiteral("13800000001"), QStringLiteral("secret1"));
        QVERIFY(QCoro::waitFor(
            f.auth().loginWithPassword(QStringLiteral("13800000002"), QStringLiteral("secret2"))));
        Q_EMIT gate->fired();
        QVERIFY(!QCoro::waitFor(std::move(earlier)));

        QVERIFY(!f.auth().errorMessage());
        QCOMPARE(f.auth().loginStatus(), AuthStore::LoginStatus::Success);
        QCOMPARE(f.auth().currentUser()->id, 2);
        QCOMPARE(f.preferences().getJson(storageKeys::userInfo)->toObject().value(u"id").toInt(),
                 2);
    }

    void accountChangeCallbacksRunWhenTheDoctorChanges_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("runsAfterEachStep");
        QTest::newRow("A, rejected token, B, A")
            << QStringLiteral("A reject B A").split(u' ') << QList<int>{0, 0, 1, 2};
        QTest::newRow("A, rejected token, A")
            << QStringLiteral("A reject A").split(u' ') << QList<int>{0, 0, 0};
        QTest::newRow("A, confirmed sign-out, B")
            << QStringLiteral("A signout B").split(u' ') << QList<int>{0, 1, 1};
    }
    void accountChangeCallbacksRunWhenTheDoctorChanges() {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, runsAfterEachStep);
        AuthFixture f;
        int runs = 0;
        int duplicateRuns = 0;
        f.auth().onAccountChange(&runs, [&runs] { ++runs; });
        f.auth().onAccountChange(&runs, [&duplicateRuns] { ++duplicateRuns; });
        QSignalSpy rejected(&f.auth(), &AuthStore::sessionRejected);
        f.transport().on("GET", QStringLiteral("/probe"),
                         FakeTransport::json(QJsonObject{{QStringLiteral("code"), 401}}, 401));

        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps.at(i);
            if (step == u"reject") {
                QCoro::waitFor(f.ctx.app().service().get(QStringLiteral("/probe")));
                QCOMPARE(rejected.count(), 1);
                QVERIFY(!f.auth().isLoggedIn());
            } else if (step == u"signout") {
                QCoro::waitFor(f.auth().logout());
            } else {
                QVERIFY(f.signInAs(step == u"A" ? 1 : 2));
            }
            QCOMPARE(runs, runsAfterEachStep.at(i));
        }
        QCOMPARE(duplicateRuns, 0);
    }

    void signInWithoutRefreshTokenRemovesTheStoredOne() {
        AuthFixture f;
        f.preferences().set(storageKeys::refreshToken, QStringLiteral("old"));
        QVERIFY(f.signInAs(1, 600, std::nullopt));
        QVERIFY(!f.preferences().get(storageKeys::refreshToken));
    }

    void refreshWithoutRefreshTokenKeepsTheOldOne() {
        AuthFixture f;
        QVERIFY(f.signInAs(1, 10, QStringLiteral("r1")));
        const QString fresh = f.tokenFor(600, 1);
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"),
                         AuthFixture::signInReply(fresh, AuthFixture::user(1), std::nullopt));
        QVERIFY(QCoro::waitFor(f.auth().manualRefreshToken()));
        QCOMPARE(f.auth().token(), fresh);
        QCOMPARE(f.preferences().get(storageKeys::token), fresh);
        QCOMPARE(f.preferences().get(storageKeys::refreshToken), QStringLiteral("r1"));
    }

    // A refresh that runs ahead of a call while the doctor works: refused (401 or an expired
    // refresh token) it ends the session fully; failed for any other reason it keeps the token.
    void refreshFailureWhileWorking_data() {
        QTest::addColumn<FakeTransport::Reply>("refreshReply");
        QTest::addColumn<bool>("ends");
        QTest::newRow("refused with 401")
            << FakeTransport::json(QJsonObject{{QStringLiteral("code"), 401}}, 401) << true;
        QTest::newRow("refresh token expired")
            << FakeTransport::envelope({}, 400, QStringLiteral("refresh token 已过期")) << true;
        QTest::newRow("no network") << FakeTransport::failure() << false;
        QTest::newRow("server busy")
            << FakeTransport::envelope({}, 500, QStringLiteral("服务繁忙")) << false;
    }
    void refreshFailureWhileWorking() {
        QFETCH(FakeTransport::Reply, refreshReply);
        QFETCH(bool, ends);
        AuthFixture f;
        QVERIFY(f.signInAs(1, 10)); // ten minutes left: the next call refreshes first
        const QString token = f.auth().token();
        QSignalSpy rejected(&f.auth(), &AuthStore::sessionRejected);
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"), refreshReply);
        f.transport().on("GET", QStringLiteral("/a"), FakeTransport::envelope(1));
        f.transport().on("GET", QStringLiteral("/b"),
                         FakeTransport::json(QJsonObject{{QStringLiteral("code"), 401}}, 401));

        const ServiceResult waiting =
            QCoro::waitFor(f.ctx.app().service().get(QStringLiteral("/a")));
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/refresh-token")), 1);
        if (!ends) {
            QVERIFY(waiting.success);
            QCOMPARE(authorizationOf(f.transport().last("GET", QStringLiteral("/a"))),
                     "Bearer " + token.toUtf8());
            QVERIFY(f.auth().isLoggedIn());
            QCOMPARE(f.auth().token(), token);
            QCOMPARE(f.preferences().get(storageKeys::token), token);
            return;
        }
        QCOMPARE(waiting.code, 409);
        QCOMPARE(waiting.message, QStringLiteral("登录状态已变更，请重试"));
        QCOMPARE(f.transport().count("GET", QStringLiteral("/a")), 0);
        QVERIFY(!f.auth().isLoggedIn());
        QVERIFY(!f.hasAnyCredential());
        // Told at once, so that the sign-in screen does not wait for some later call.
        QCOMPARE(rejected.count(), 1);
        const ServiceResult next = QCoro::waitFor(f.ctx.app().service().get(QStringLiteral("/b")));
        QCOMPARE(next.code, 401);
    }

    void concurrentCallsNearExpiryShareOneRefresh() {
        AuthFixture f;
        QVERIFY(f.signInAs(1, 10));
        const QString fresh = f.tokenFor(600, 1);
        auto gate = std::make_shared<Notifier>();
        auto reply = AuthFixture::signInReply(fresh, AuthFixture::user(1), QStringLiteral("r2"));
        reply.gate = gate;
        f.transport().on("POST", QStringLiteral("/auth/refresh-token"), reply);
        f.transport().on("GET", QStringLiteral("/a"), FakeTransport::envelope(1));
        f.transport().on("GET", QStringLiteral("/b"), FakeTransport::envelope(2));

        auto first = f.ctx.app().service().get(QStringLiteral("/a"));
        auto second = f.ctx.app().service().get(QStringLiteral("/b"));
        Q_EMIT gate->fired();
        QVERIFY(QCoro::waitFor(std::move(first)).success);
        QVERIFY(QCoro::waitFor(std::move(second)).success);

        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/refresh-token")), 1);
        QCOMPARE(authorizationOf(f.transport().last("GET", QStringLiteral("/a"))),
                 "Bearer " + fresh.toUtf8());
        QCOMPARE(authorizationOf(f.transport().last("GET", QStringLiteral("/b"))),
                 "Bearer " + fresh.toUtf8());
    }

    void smsButtonStaysDisabledOneTickAfterTheCountdown() {
        AuthFixture f;
        f.transport().on("POST", QStringLiteral("/auth/doctor-send-code"),
                         FakeTransport::envelope({}));
        QVERIFY(QCoro::waitFor(f.auth().sendSmsCode(QStringLiteral("13800000000"))));
        QCOMPARE(f.auth().sms().countdown, 60);
        QVERIFY(!QCoro::waitFor(f.auth().sendSmsCode(QStringLiteral("13800000000"))));
        QCOMPARE(f.transport().count("POST", QStringLiteral("/auth/doctor-send-code")), 1);

        for (int i = 0; i < 60; ++i)
            f.auth().countdownTick();
        QCOMPARE(f.auth().sms().countdown, 0);
        QVERIFY(!f.auth().sms().canSend);
        f.auth().countdownTick();
        QVERIFY(f.auth().sms().canSend);
    }

    void smsSendFailureShowsTheServiceMessage() {
        AuthFixture f;
        f.transport().on("POST", QStringLiteral("/auth/doctor-send-code"),
                         FakeTransport::envelope({}, 429, QStringLiteral("发送过于频繁")));
        QVERIFY(!QCoro::waitFor(f.auth().sendSmsCode(QStringLiteral("13800000000"))));
        QCOMPARE(f.auth().sms().error, QStringLiteral("发送过于频繁"));
        QVERIFY(f.auth().sms().canSend);
        QVERIFY(!f.auth().sms().isSending);
    }

    // A refusal without words still tells the doctor what failed.
    void refusalsWithoutWords_data() {
        QTest::addColumn<bool>("sms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sign-in") << false << "登录失败，请重试";
        QTest::newRow("code request") << true << "发送失败，请重试";
    }
    void refusalsWithoutWords() {
        QFETCH(bool, sms);
        QFETCH(QString, shown);
        AuthFixture f;
        f.transport().setFallback([](const HttpRequest&) {
            return FakeTransport::envelope({}, 400, QStringLiteral(""));
        });
        const QString phone = QStringLiteral("13800000000");
        if (sms) {
            QVERIFY(!QCoro::waitFor(f.auth().sendSmsCode(phone)));
            QCOMPARE(f.auth().sms().error, shown);
        } else {
            QVERIFY(!QCoro::waitFor(f.auth().loginWithPassword(phone, QStringLiteral("secret1"))));
            QCOMPARE(f.auth().errorMessage(), shown);
            QCOMPARE(f.auth().loginStatus(), AuthStore::LoginStatus::Failure);
        }
    }

    void userRecordFallsBackToProfileAndKeepsTheFlags() {
        AuthFixture f;
        QJsonObject corporate = AuthFixture::user(1);
        corporate.insert(QStringLiteral("is_corporate_doctor"), true);
        f.transport().setFallback([&](const HttpRequest&) {
            return AuthFixture::signInReply(f.tokenFor(600, 1), corporate, {});
        });
        QVERIFY(QCoro::waitFor(
            f.auth().loginWithPassword(QStringLiteral("13800000000"), QStringLiteral("secret1"))));
        f.transport().on("GET", QStringLiteral("/auth/user-info"),
                         FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404));
        f.transport().on("GET", QStringLiteral("/profile"),
                         FakeTransport::envelope(AuthFixture::user(1, QStringLiteral("李医生"))));
        QCoro::waitFor(f.auth().refreshUserInfo());
        QCOMPARE(f.auth().currentUser()->name, QStringLiteral("李医生"));
        QVERIFY(f.auth().isCorporateDoctor());
        QCOMPARE(f.preferences().getJson(storageKeys::userInfo)->toObject().value(u"name"),
                 QStringLiteral("李医生"));
    }

    void paymentAuthorizationIsYesNoOrUndecided_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<int>("expected"); // 1 yes, 0 no, -1 undecided
        const auto flag = [](QJsonValue value) {
            return FakeTransport::envelope(
                QJsonObject{{QStringLiteral("is_patient_payment_doctor"), value}});
        };
        QTest::newRow("yes") << flag(true) << 1;
        QTest::newRow("no") << flag(false) << 0;
        QTest::newRow("not a boolean") << flag(1) << -1;
        QTest::newRow("refused") << FakeTransport::envelope({}, 500) << -1;
        QTest::newRow("unreachable") << FakeTransport::failure() << -1;
    }
    void paymentAuthorizationIsYesNoOrUndecided() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(int, expected);
        AuthFixture f;
        QVERIFY(!QCoro::waitFor(f.auth().refreshPaymentAuthorization()).value_or(true));
        QVERIFY(f.signInAs(1));
        f.transport().on("GET", QStringLiteral("/payment/capabilities"), reply);
        const auto answer = QCoro::waitFor(f.auth().refreshPaymentAuthorization());
        QCOMPARE(answer.has_value() ? int(*answer) : -1, expected);
        if (answer)
            QCOMPARE(f.auth().isPatientPaymentDoctor(), *answer);
    }

    // A screen's re-check and a submission's check that overlap both get the answer.
    void overlappingPaymentChecksShareTheAnswer() {
        AuthFixture f;
        QVERIFY(f.signInAs(1));
        auto gate = std::make_shared<Notifier>();
        auto reply = FakeTransport::envelope(
            QJsonObject{{QStringLiteral("is_patient_payment_doctor"), true}});
        reply.gate = gate;
        f.transport().on("GET", QStringLiteral("/payment/capabilities"), reply);
        auto first = f.auth().refreshPaymentAuthorization();
        auto second = f.auth().refreshPaymentAuthorization();
        QTimer::singleShot(0, gate.get(), [gate] { Q_EMIT gate->fired(); });
        QCOMPARE(QCoro::waitFor(std::move(second)), std::optional<bool>(true));
        QCOMPARE(QCoro::waitFor(std::move(first)), std::optional<bool>(true));
        QCOMPARE(f.transport().count("GET", QStringLiteral("/payment/capabilities")), 1);
    }
};

QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_auth_store.moc"
