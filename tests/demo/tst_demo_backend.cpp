#include "core/auth/auth_service.h"
#include "core/auth/auth_store.h"
#include "core/service_client.h"
#include "core/storage_keys.h"
#include "core/token.h"
#include "demo/demo_backend.h"
#include "demo/demo_switches.h"
#include "support/demo_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject bodyOf(const demo::DemoBackend::Answer& answer) {
    return QJsonDocument::fromJson(answer.body).object();
}

} // namespace

class TestDemoBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routeMatching_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expectedRoute");
        QTest::addColumn<QString>("expectedId");
        QTest::newRow("fixed segment wins in order") << QByteArray("GET") << "/items/statistics"
                                                     << "statistics"
                                                     << "";
        QTest::newRow("param captured") << QByteArray("GET") << "/items/42"
                                        << "item"
                                        << "42";
        QTest::newRow("param percent-decoded") << QByteArray("GET") << "/items/RX%2F2025%3A01"
                                               << "item"
                                               << "RX/2025:01";
        QTest::newRow("deeper path needs its own route")
            << QByteArray("GET") << "/items/42/logistics"
            << ""
            << "";
        QTest::newRow("method must match") << QByteArray("DELETE") << "/items/42"
                                           << ""
                                           << "";
    }
    void routeMatching() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, expectedRoute);
        QFETCH(QString, expectedId);
        demo::DemoRoutes routes;
        routes.add("GET", QStringLiteral("/items/statistics"), [](demo::DemoCall&) {
            return demo::DemoReply::ok(QStringLiteral("statistics"));
        });
        routes.add("GET", QStringLiteral("/items/:id"),
                   [](demo::DemoCall&) { return demo::DemoReply::ok(QStringLiteral("item")); });
        const auto match = routes.match(method, path);
        QCOMPARE(match.has_value(), !expectedRoute.isEmpty());
        if (match)
            QCOMPARE(match->params.value(QStringLiteral("id")), expectedId);
    }

    void unknownRouteAnswers404NamingMethodAndPath() {
        test::DemoContext ctx;
        const auto result = QCoro::waitFor(
            ctx.app().service().put(QStringLiteral("/records/9001/address"), QJsonObject()));
        QVERIFY(!result.success);
        QCOMPARE(result.code, 404);
        QCOMPARE(result.message, QStringLiteral("Mock 未实现: PUT /records/9001/address"));
    }

    void failSwitchMatchesPathFragments_data() {
        QTest::addColumn<QString>("switchText");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fails");
        QTest::newRow("list") << "records"
                              << "/records" << true;
        QTest::newRow("statistics") << "records"
                                    << "/records/statistics" << true;
        QTest::newRow("other screen works") << "records"
                                            << "/profile" << false;
        QTest::newRow("trimmed items") << " patients , records "
                                       << "/records/statistics" << true;
        QTest::newRow("empty items ignored") << ", ,"
                                             << "/profile" << false;
    }
    void failSwitchMatchesPathFragments() {
        QFETCH(QString, switchText);
        QFETCH(QString, path);
        QFETCH(bool, fails);
        test::DemoContext ctx;
        ctx.preferences().set(demo::switchKeys::fail, switchText);
        const auto result = QCoro::waitFor(ctx.app().service().get(path));
        QCOMPARE(result.success, !fails);
        if (fails) {
            QCOMPARE(result.code, 500);
            QCOMPARE(result.message, QStringLiteral("Mock 模拟服务异常"));
        }
    }

    void unauthorizedSwitchRejectsTheTokenAndDropsTheSignIn() {
        test::DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        ctx.preferences().set(demo::switchKeys::unauthorized, QStringLiteral("profile"));
        const auto result = QCoro::waitFor(ctx.app().service().get(QStringLiteral("/profile")));
        QCOMPARE(result.code, 401);
        QCOMPARE(result.message, QStringLiteral("Token已过期，请重新登录"));
        QVERIFY(!ctx.preferences().get(storageKeys::token));
    }

    void emptySwitchAnswersRegisteredListsOnlyForGet() {
        ManualClock clock;
        demo::DemoBackend backend(clock);
        demo::DemoSwitches empty;
        empty.emptyLists = true;
        const QString list = QStringLiteral("/api/v1/user/addresses");
        const auto addressesIn = [](const demo::DemoBackend::Answer& answer) {
            return bodyOf(answer).value(u"data").toObject().value(u"addresses").toArray();
        };
        QVERIFY(!addressesIn(backend.handle("GET", list, {}, {})).isEmpty());

        // A list without a registered empty answer is answered as usual.
        const auto profile = backend.handle("GET", QStringLiteral("/api/v1/profile"), {}, empty);
        QCOMPARE(bodyOf(profile).value(u"data").toObject().value(u"id").toInt(), 1001);
        QVERIFY(addressesIn(backend.handle("GET", list, {}, empty)).isEmpty());
        // Another method on the same path reaches the area's own handler and stores the address.
        const auto created =
            backend.handle("POST", list, QByteArray(R"({"recipient_name": "王敏"})"), empty);
        QCOMPARE(created.status, 201);
        QVERIFY(bodyOf(created).value(u"data").toObject().value(u"id").toDouble() > 0);
        QVERIFY(addressesIn(backend.handle("GET", list, {}, empty)).isEmpty());
        const QJsonArray stored = addressesIn(backend.handle("GET", list, {}, {}));
        QCOMPARE(stored.last().toObject().value(u"recipient_name").toString(),
                 QStringLiteral("王敏"));
    }

    // Page numbers beyond what the demo counts in stay positive and find nothing.
    void hugePageNumbersFindNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("query");
        const QString templates = QStringLiteral("/prescription/templates");
        const QString chats = QStringLiteral("/ai-chat/sessions");
        const QString assessments = QStringLiteral("/constitution/sessions");
        const QString farOut =
            QStringLiteral("page=9223372036854775807&page_size=9223372036854775807");
        QTest::newRow("page past int") << templates << QStringLiteral("list")
                                       << QStringLiteral("page=2147483648&page_size=20");
        QTest::newRow("size past int")
            << templates << QStringLiteral("list") << QStringLiteral("page=2&page_size=4294967296");
        QTest::newRow("both far out") << templates << QStringLiteral("list") << farOut;
        QTest::newRow("chats far out") << chats << QStringLiteral("items") << farOut;
        QTest::newRow("assessments far out") << assessments << QStringLiteral("items") << farOut;
    }
    void hugePageNumbersFindNothing() {
        QFETCH(QString, path);
        QFETCH(QString, listName);
        QFETCH(QString, query);
        ManualClock clock;
        demo::DemoBackend backend(clock);
        const auto answer =
            backend.handle("GET", QStringLiteral("/api/v1") + path + u'?' + query, {}, {});
        QCOMPARE(answer.status, 200);
        const QJsonObject data = bodyOf(answer).value(u"data").toObject();
        QVERIFY(data.contains(listName));
        QVERIFY(data.value(listName).toArray().isEmpty());
        QVERIFY(data.value(u"page").toDouble() > 0);
        QVERIFY(data.value(u"page_size").toDouble() > 0);
    }

    // The samples answer pinyin as the real catalogue does: full spelling, initials, any mix of
    // syllable beginnings, in either case; a keyword that spells nothing finds nothing.
    void samplesAnswerPinyin_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("nameMember");
        QTest::addColumn<QStringList>("names");
        const QString herbs = QStringLiteral("/prescription/medicines/search");
        const QString patients = QStringLiteral("/patients");
        const QString templates = QStringLiteral("/prescription/templates");
        const QString name = QStringLiteral("name");
        QTest::newRow("herb initials")
            << herbs << "hq" << name << QStringList{u"黄芪"_s, u"黄芩"_s};
        // 黄芩 begins the same ("qi" begins "qin"); hits come in the samples' order.
        QTest::newRow("herb full spelling")
            << herbs << "huangqi" << name << QStringList{u"黄芪"_s, u"黄芩"_s};
        QTest::newRow("herb mixed case, blank and apostrophe")
            << herbs << "Huang'Q i" << name << QStringList{u"黄芪"_s, u"黄芩"_s};
        QTest::newRow("herb initials of the second name")
            << herbs << "DG" << name << QStringList{u"当归"_s};
        QTest::newRow("herb from an inner syllable")
            << herbs << "dihuang" << name << QStringList{u"熟地黄"_s};
        QTest::newRow("herb mid-syllable start finds nothing")
            << herbs << "uangqi" << name << QStringList{};
        QTest::newRow("herb spelling past the name finds nothing")
            << herbs << "huangqiz" << name << QStringList{};
        QTest::newRow("herb by its characters still")
            << herbs << "芪" << name << QStringList{u"黄芪"_s};
        QTest::newRow("patient initials") << patients << "tjp" << name << QStringList{u"唐建平"_s};
        QTest::newRow("patient with ü written v")
            << patients << "lvjh" << name << QStringList{u"吕建华"_s};
        QTest::newRow("patient with ü written u")
            << patients << "lujh" << name << QStringList{u"吕建华"_s};
        QTest::newRow("patient full spelling")
            << patients << "ZhengShuFen" << name << QStringList{u"郑淑芬"_s};
        QTest::newRow("template title initials")
            << templates << "sjzt" << QStringLiteral("title") << QStringList{u"四君子汤"_s};
    }
    void samplesAnswerPinyin() {
        QFETCH(QString, path);
        QFETCH(QString, keyword);
        QFETCH(QString, nameMember);
        QFETCH(QStringList, names);
        test::DemoContext ctx;
        const ServiceResult result =
            QCoro::waitFor(ctx.app().service().get(path, {{QStringLiteral("keyword"), keyword},
                                                          {QStringLiteral("pharmacy_id"), 1},
                                                          {QStringLiteral("page_size"), 100}}));
        QVERIFY2(result.success, qPrintable(result.message));
        QStringList found;
        for (const QJsonValue& row : result.data.toObject().value(u"list").toArray())
            found.append(row[nameMember].toString());
        QCOMPARE(found, names);
    }

    void demoSignInTokenLastsSevenDays() {
        test::DemoContext ctx;
        RequestOptions options;
        options.data = QJsonObject{{QStringLiteral("phone"), QStringLiteral("13800000000")},
                                   {QStringLiteral("code"), QStringLiteral("123456")}};
        const auto result = QCoro::waitFor(
            ctx.app().requests().requestRaw("POST", QStringLiteral("/auth/login"), options));
        QVERIFY(result.isReply());
        const QJsonObject body = result.reply.json->toObject();
        QCOMPARE(body.value(u"code").toInt(), 200);
        const QJsonObject data = body.value(u"data").toObject();
        const QString token = data.value(u"token").toString();
        const QStringList parts = token.split(u'.');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(2), QStringLiteral("mock"));
        const auto header = QJsonDocument::fromJson(
            QByteArray::fromBase64(parts.at(0).toLatin1(), QByteArray::Base64UrlEncoding));
        QCOMPARE(header.object().value(u"alg").toString(), QStringLiteral("none"));
        QCOMPARE(tokenExpiry(token), ctx.clock().nowMs() / 1000 * 1000 + 604800LL * 1000);
        QCOMPARE(data.value(u"refresh_token").toString().size(), 12);
        const QJsonObject user = data.value(u"user_info").toObject();
        QCOMPARE(user.value(u"id").toInt(), 1001);
        QCOMPARE(user.value(u"department").toString(), QStringLiteral("中医内科"));
        QCOMPARE(user.value(u"title").toString(), QStringLiteral("主治医师"));
        QCOMPARE(user.value(u"hospital_name").toString(), QStringLiteral("禾川中医诊所"));
    }

    void doctorFlagsFollowTheSwitches_data() {
        QTest::addColumn<QString>("corporate");
        QTest::addColumn<QString>("patientPayment");
        QTest::addColumn<bool>("isCorporate");
        QTest::addColumn<bool>("isPatientPayment");
        QTest::newRow("defaults") << ""
                                  << "" << false << true;
        QTest::newRow("corporate") << "1"
                                   << "1" << true << true;
        QTest::newRow("no patient payment") << "0"
                                            << "0" << false << false;
    }
    void doctorFlagsFollowTheSwitches() {
        QFETCH(QString, corporate);
        QFETCH(QString, patientPayment);
        QFETCH(bool, isCorporate);
        QFETCH(bool, isPatientPayment);
        test::DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        ctx.preferences().set(demo::switchKeys::corporate, corporate);
        ctx.preferences().set(demo::switchKeys::patientPayment, patientPayment);
        const auto user =
            QCoro::waitFor(ctx.app().service().get(QStringLiteral("/auth/user-info")));
        QCOMPARE(user.data[u"is_corporate_doctor"].toBool(), isCorporate);
        QCOMPARE(user.data[u"is_patient_payment_doctor"].toBool(), isPatientPayment);
        const auto capabilities =
            QCoro::waitFor(ctx.app().service().get(QStringLiteral("/payment/capabilities")));
        QCOMPARE(capabilities.data[u"is_patient_payment_doctor"].toBool(), isPatientPayment);
    }

    void demoSignInIsRestoredAfterARestartOfTheStore() {
        test::DemoContext ctx;
        QVERIFY(QCoro::waitFor(ctx.app().auth().loginWithSms(QStringLiteral("13800000000"),
                                                             QStringLiteral("123456"))));
        ctx.clock().advanceMs(6LL * 24 * 3600 * 1000); // six days later

        AuthService service(ctx.app().requests(), ctx.preferences(), ctx.clock());
        AuthStore restarted(service, ctx.app().service(), ctx.clock());
        QCoro::waitFor(restarted.initializeAuth());
        QVERIFY(restarted.isLoggedIn());
        QCOMPARE(restarted.currentUser()->id, 1001);
        QCOMPARE(restarted.currentUser()->name, QStringLiteral("林清和"));
    }

    void unauthorizedProfileEndsTheSession() {
        test::DemoContext ctx;
        QVERIFY(QCoro::waitFor(ctx.app().auth().loginWithPassword(QStringLiteral("13800000000"),
                                                                  QStringLiteral("secret1"))));
        ctx.preferences().set(demo::switchKeys::unauthorized, QStringLiteral("profile"));
        QSignalSpy rejected(&ctx.app().auth(), &AuthStore::sessionRejected);
        QCoro::waitFor(ctx.app().service().get(QStringLiteral("/auth/user-info")));
        QCOMPARE(rejected.count(), 0);
        QCoro::waitFor(ctx.app().service().get(QStringLiteral("/profile")));
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!ctx.app().auth().isLoggedIn());
        QVERIFY(!ctx.preferences().get(storageKeys::token));
    }

    void versionCheckAnswersTheFixedVersion() {
        test::DemoContext ctx;
        const auto result =
            QCoro::waitFor(ctx.app().service().get(QStringLiteral("/profile/check-version")));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("success"));
        QCOMPARE(result.data[u"has_update"].toBool(true), false);
        QCOMPARE(result.data[u"latest_version"].toString(), QStringLiteral("8.1.18"));
        QCOMPARE(result.data[u"version_code"].toInt(), 828);
    }
};

QTEST_GUILESS_MAIN(TestDemoBackend)
#include "tst_demo_backend.moc"
