#include "core/async.h"
#include "core/service_client.h"
#include "core/storage_keys.h"
#include "support/test_context.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace hc;
using hc::test::FakeTransport;
using hc::test::TestContext;

namespace {

QJsonObject user(const QString& id) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("医生")}};
}

void signIn(TestContext& ctx, const QString& token, const QString& userId) {
    ctx.preferences().set(storageKeys::token, token);
    ctx.preferences().set(storageKeys::refreshToken, QStringLiteral("refresh"));
    ctx.preferences().setJson(storageKeys::userInfo, user(userId));
}

QString freshToken(TestContext& ctx) {
    return test::makeToken(ctx.clock().nowMs() / 1000 + 7 * 24 * 3600);
}

// Runs while a call is under way, between sending and the reply.
QCoro::Task<ServiceResult> getWhile(ServiceClient& client, std::shared_ptr<Notifier> gate,
                                    std::function<void()> meanwhile) {
    auto call = client.get(QStringLiteral("/records"));
    meanwhile();
    Q_EMIT gate->fired();
    co_return co_await std::move(call);
}

QCoro::Task<> advanceClock(ManualClock* clock, qint64 ms) {
    clock->advanceMs(ms);
    co_return;
}

QCoro::Task<> neverEnding(std::shared_ptr<Notifier> gate) {
    co_await nextEmission(gate.get(), &Notifier::fired);
}

} // namespace

class TestRequestLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classification_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code"); // -1: absent

        QTest::newRow("code 0 with data")
            << 200 << QByteArray(R"({"code":0,"data":{"a":1}})") << true << "Success" << 0;
        QTest::newRow("201 with code 200")
            << 201 << QByteArray(R"({"code":200,"message":"created"})") << true << "created" << 200;
        QTest::newRow("data only")
            << 200 << QByteArray(R"({"data":[1]})") << true << "Success" << 200;
        QTest::newRow("empty message kept")
            << 200 << QByteArray(R"({"code":200,"message":""})") << true << "" << 200;
        QTest::newRow("array body") << 200 << QByteArray("[1,2]") << false << "响应解析失败" << 200;
        QTest::newRow("null body") << 200 << QByteArray("null") << false << "响应解析失败" << 200;
        QTest::newRow("html 502") << 502 << QByteArray("<html>Bad Gateway</html>") << false
                                  << "响应解析失败" << 502;
        QTest::newRow("code 500 no message")
            << 200 << QByteArray(R"({"code":500})") << false << "Request failed" << 500;
        QTest::newRow("404 with message")
            << 404 << QByteArray(R"({"code":404,"message":"not found"})") << false << "not found"
            << 404;
        QTest::newRow("500 empty object")
            << 500 << QByteArray("{}") << false << "Request failed" << 500;
        QTest::newRow("401 without message")
            << 401 << QByteArray("{}") << false << "Token已过期，请重新登录" << 401;
    }
    void classification() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, code);
        TestContext ctx;
        FakeTransport::Reply reply;
        reply.status = status;
        reply.body = body;
        ctx.transport().on("GET", QStringLiteral("/records"), reply);
        const ServiceResult result =
            QCoro::waitFor(ctx.app().service().get(QStringLiteral("/records")));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        QCOMPARE(result.code, code < 0 ? std::nullopt : std::optional<int>(code));
        if (success && body.contains("\"data\""))
            QCOMPARE(result.data, QJsonDocument::fromJson(body).object().value(u"data"));
    }

    void failuresOfTheExchange() {
        TestContext ctx;
        ctx.transport().on("GET", QStringLiteral("/a"), FakeTransport::timeout());
        ctx.transport().on("GET", QStringLiteral("/b"), FakeTransport::failure());
        const auto timedOut = QCoro::waitFor(ctx.app().service().get(QStringLiteral("/a")));
        QCOMPARE(timedOut.message, QStringLiteral("请求超时，请稍后重试"));
        QCOMPARE(timedOut.code, std::optional<int>(408));
        const auto failed = QCoro::waitFor(ctx.app().service().get(QStringLiteral("/b")));
        QCOMPARE(failed.message, QStringLiteral("网络请求失败"));
        QCOMPARE(failed.code, std::nullopt);
    }

    void headersAndBody() {
        TestContext ctx;
        const QString token = freshToken(ctx);
        signIn(ctx, token, QStringLiteral("7"));
        ctx.transport().on("POST", QStringLiteral("/x"), FakeTransport::envelope(QJsonValue()));
        QCoro::waitFor(ctx.app().service().post(QStringLiteral("/x"),
                                                QJsonObject{{QStringLiteral("a"), 1}},
                                                {{QStringLiteral("q"), QStringLiteral("a b")}}));
        const HttpRequest* sent = ctx.transport().last("POST", QStringLiteral("/x"));
        QVERIFY(sent);
        QCOMPARE(sent->url, QStringLiteral("https://api.service.test/api/v1/x?q=a+b"));
        QVERIFY(sent->headers.contains({"Authorization", "Bearer " + token.toUtf8()}));
        QVERIFY(sent->headers.contains({"Content-Type", "application/json"}));
        QCOMPARE(sent->body, std::optional<QByteArray>(R"({"a":1})"));

        RequestOptions plain;
        plain.headers = HeaderList{{"Content-Type", "text/plain"}};
        QCoro::waitFor(ctx.app().requests().requestRaw("GET", QStringLiteral("/y"), plain));
        const HttpRequest* unauthenticated = ctx.transport().last("GET", QStringLiteral("/y"));
        QCOMPARE(unauthenticated->headers, (HeaderList{{"Content-Type", "text/plain"}}));
        QCOMPARE(unauthenticated->body, std::nullopt);
    }

    void rejectedTokenInA200Body() {
        TestContext ctx;
        signIn(ctx, freshToken(ctx), QStringLiteral("7"));
        int handlerRuns = 0;
        ctx.app().requests().setUnauthorizedHandler([&] { ++handlerRuns; });
        ctx.transport().onJson(
            "GET", QStringLiteral("/records"),
            QJsonObject{{QStringLiteral("code"), 401},
                        {QStringLiteral("message"), QStringLiteral("请重新登录")}});
        const int generation = ctx.app().requests().loginGeneration();
        const auto result = QCoro::waitFor(ctx.app().service().get(QStringLiteral("/records")));
        QCOMPARE(result.code, std::optional<int>(401));
        QCOMPARE(result.message, QStringLiteral("请重新登录"));
        QCOMPARE(handlerRuns, 1);
        QCOMPARE(ctx.app().requests().loginGeneration(), generation + 1);
        QCOMPARE(ctx.preferences().get(storageKeys::token), std::nullopt);
        QCOMPARE(ctx.preferences().get(storageKeys::refreshToken), std::nullopt);
        QCOMPARE(ctx.preferences().get(storageKeys::userInfo), std::nullopt);
    }

    void rejectionOfAReplacedTokenLeavesTheNewSignIn() {
        TestContext ctx;
        signIn(ctx, freshToken(ctx), QStringLiteral("7"));
        int handlerRuns = 0;
        ctx.app().requests().setUnauthorizedHandler([&] { ++handlerRuns; });
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply reply = FakeTransport::json(QJsonObject{}, 401);
        reply.gate = gate;
        ctx.transport().on("GET", QStringLiteral("/records"), reply);
        const QString newer = test::makeToken(ctx.clock().nowMs() / 1000 + 9 * 24 * 3600);
        const auto result = QCoro::waitFor(getWhile(
            ctx.app().service(), gate, [&] { ctx.preferences().set(storageKeys::token, newer); }));
        QCOMPARE(result.code, std::optional<int>(401));
        QCOMPARE(handlerRuns, 0);
        QCOMPARE(ctx.preferences().get(storageKeys::token), std::optional<QString>(newer));
    }

    void changeOfSignInDuringTheCall_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("sign-out") << "sign-out" << false;
        QTest::newRow("sign-in as another doctor") << "other doctor" << false;
        QTest::newRow("token of another doctor, same generation") << "other token" << false;
        QTest::newRow("refresh for the same doctor") << "refresh" << true;
    }
    void changeOfSignInDuringTheCall() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        TestContext ctx;
        signIn(ctx, freshToken(ctx), QStringLiteral("7"));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply reply = FakeTransport::envelope(QJsonObject{{QStringLiteral("n"), 1}});
        reply.gate = gate;
        ctx.transport().on("GET", QStringLiteral("/records"), reply);
        const QString newer = test::makeToken(ctx.clock().nowMs() / 1000 + 9 * 24 * 3600);
        auto& requests = ctx.app().requests();
        const auto result = QCoro::waitFor(getWhile(ctx.app().service(), gate, [&] {
            if (change == u"sign-out") {
                requests.bumpLoginGeneration();
                ctx.preferences().remove(storageKeys::token);
            } else if (change == u"other doctor") {
                requests.bumpLoginGeneration();
                signIn(ctx, newer, QStringLiteral("8"));
            } else if (change == u"other token") {
                signIn(ctx, newer, QStringLiteral("8"));
            } else {
                ctx.preferences().set(storageKeys::token, newer);
            }
        }));
        QCOMPARE(result.success, kept);
        if (!kept) {
            QCOMPARE(result.code, std::optional<int>(409));
            QCOMPARE(result.message, QStringLiteral("登录状态已变更，请重试"));
        }
    }

    void slowRefreshUsesUpTheBudget() {
        TestContext ctx;
        signIn(ctx, test::makeToken(ctx.clock().nowMs() / 1000 + 30 * 60), QStringLiteral("7"));
        ManualClock* clock = &ctx.clock();
        int refreshes = 0;
        ctx.app().requests().setRefreshHandler([clock, &refreshes] {
            ++refreshes;
            return advanceClock(clock, 31'000); // a refresh that takes 31 s
        });
        const auto result = QCoro::waitFor(ctx.app().service().get(QStringLiteral("/records")));
        QCOMPARE(refreshes, 1);
        QCOMPARE(result.code, std::optional<int>(408));
        QVERIFY(ctx.transport().sent().isEmpty());
    }

    void refreshThatNeverEndsTimesOut() {
        TestContext ctx;
        signIn(ctx, test::makeToken(ctx.clock().nowMs() / 1000 + 30 * 60), QStringLiteral("7"));
        auto gate = std::make_shared<Notifier>();
        ctx.app().requests().setRefreshHandler([gate] { return neverEnding(gate); });
        const auto result =
            QCoro::waitFor(ctx.app().service().get(QStringLiteral("/records"), {}, 200));
        Q_EMIT gate->fired(); // lets the abandoned refresh end
        QTest::qWait(20);
        QCOMPARE(result.code, std::optional<int>(408));
        QVERIFY(ctx.transport().sent().isEmpty());
    }

    void freshTokenIsNotRefreshed() {
        TestContext ctx;
        signIn(ctx, test::makeToken(ctx.clock().nowMs() / 1000 + 61 * 60), QStringLiteral("7"));
        int refreshes = 0;
        ctx.app().requests().setRefreshHandler([&refreshes]() -> QCoro::Task<> {
            ++refreshes;
            return QCoro::sleepFor(std::chrono::milliseconds(0));
        });
        ctx.transport().on("GET", QStringLiteral("/records"),
                           FakeTransport::envelope(QJsonValue()));
        QVERIFY(QCoro::waitFor(ctx.app().service().get(QStringLiteral("/records"))).success);
        QCOMPARE(refreshes, 0);
    }

    void fetchImage() {
        TestContext ctx;
        FakeTransport::Reply png;
        png.body = QByteArray("\x89PNG", 4);
        ctx.transport().on("GET", QStringLiteral("/a.png"), png);
        ctx.transport().on("GET", QStringLiteral("/missing.png"),
                           FakeTransport::json(QJsonObject{}, 404));
        const auto image = QCoro::waitFor(
            ctx.app().requests().fetchImage(QStringLiteral("https://img.service.test/a.png")));
        QVERIFY(image);
        QCOMPARE(image->bytes, png.body);
        QVERIFY(ctx.transport().sent().constLast().headers.isEmpty()); // never the token
        QCOMPARE(QCoro::waitFor(ctx.app().requests().fetchImage(
                     QStringLiteral("https://img.service.test/missing.png"))),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRequestLayer)
#include "tst_request_layer.moc"
