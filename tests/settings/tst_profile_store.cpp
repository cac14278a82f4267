/*
 * Tests how DoctorProfile::fromJson reads and defaults fields, and how ProfileStore fetches, keeps
 * and clears a profile. It also covers how the store reacts when another doctor signs in, and what
 * body and error text ProfileService::updateProfile produces. Replies come from FakeTransport in
 * script order, and timestamps missing from a reply fall back to the fake clock's now. settled and
 * waitStatus adapt a Status task so QCoro::waitFor can block on it.
 */
#include "core/auth/auth_fixture.h"
#include "settings/profile_service.h"
#include "settings/profile_store.h"
#include "support/test_context.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace hc;
using hc::test::FakeTransport;

namespace {

// QCoro::waitFor needs a default value; Status has none.
QCoro::Task<std::optional<Status>> settled(QCoro::Task<Status> task) {
    // Wrapping the result in an optional gives waitFor a default-constructible type to return.
    co_return co_await std::move(task);
}

Status waitStatus(QCoro::Task<Status> task) {
    // The optional holds a value whenever the wrapped task finishes, because settled always
    // co_returns the awaited Status.
    return *QCoro::waitFor(settled(std::move(task)));
}

} // namespace

class TestProfileStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each field takes a loose form: id as the text "42", status as the number 1,
    // price_coefficient as the text "1.25" and avatar as JSON null.
    void profileFieldRules() {
        test::TestContext ctx;
        const QJsonObject reply{{QStringLiteral("id"), QStringLiteral("42")},
                                {QStringLiteral("name"), QStringLiteral("王医生")},
                                {QStringLiteral("doctor_name"), QStringLiteral("王某")},
                                {QStringLiteral("status"), 1},
                                {QStringLiteral("price_coefficient"), QStringLiteral("1.25")},
                                {QStringLiteral("avatar"), QJsonValue::Null}};
        const DoctorProfile profile = DoctorProfile::fromJson(reply, ctx.clock());
        QCOMPARE(profile.id, 42);
        QCOMPARE(profile.realName, QStringLiteral("王医生"));
        QCOMPARE(profile.doctorName, QStringLiteral("王某"));
        QVERIFY(profile.isVerified);
        QCOMPARE(profile.priceCoefficient, 1.25);
        QVERIFY(!profile.avatar);
        QVERIFY(!profile.lastLoginAt);
        // Missing creation and update times become the fake clock's now, while a missing
        // last-login time stays empty.
        QCOMPARE(profile.createdAt, ctx.clock().now());
        QCOMPARE(profile.updatedAt, ctx.clock().now());
        QCOMPARE(profile.title, QString());
    }

    // real_name wins over name, doctor_name is used when neither is present, is_verified true
    // verifies, and status given as the text "1" does not.
    void realNameFallsBack_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("realName");
        QTest::addColumn<bool>("verified");
        QTest::newRow("real name first")
            << QJsonObject{{QStringLiteral("real_name"), QStringLiteral("甲")},
                           {QStringLiteral("name"), QStringLiteral("乙")}}
            << "甲" << false;
        QTest::newRow("doctor name last")
            << QJsonObject{{QStringLiteral("doctor_name"), QStringLiteral("丙")},
                           {QStringLiteral("is_verified"), true}}
            << "丙" << true;
        QTest::newRow("status 1 as text is not verified")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("1")}} << "" << false;
    }
    void realNameFallsBack() {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, realName);
        QFETCH(bool, verified);
        test::TestContext ctx;
        const DoctorProfile profile = DoctorProfile::fromJson(reply, ctx.clock());
        QCOMPARE(profile.realName, realName);
        QCOMPARE(profile.isVerified, verified);
    }

    // A refusal uses the service message after the prefix, or repeats the prefix text when there
    // is none; any other HTTP status becomes a network-failure text with the number, and time-out
    // and transport failures pass their own text through.
    void fetchFailureTexts_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with message")
            << FakeTransport::envelope({}, 500, QStringLiteral("档案不存在"))
            << "获取个人档案失败: 档案不存在";
        QTest::newRow("refused without message")
            << FakeTransport::envelope({}, 500) << "获取个人档案失败: 获取个人档案失败";
        QTest::newRow("other HTTP status")
            << FakeTransport::json(QJsonObject{{QStringLiteral("code"), 200}}, 502)
            << "获取个人档案失败: 网络请求失败: 502";
        QTest::newRow("time-out") << FakeTransport::timeout() << "获取个人档案失败: timeout";
        QTest::newRow("transport failure")
            << FakeTransport::failure(QStringLiteral("connection refused"))
            << "获取个人档案失败: connection refused";
    }
    // The first fetch succeeds so the second, which takes the row's reply, has a profile to keep.
    void fetchFailureTexts() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, error);
        test::TestContext ctx;
        ProfileStore& store = ctx.app().profile();
        ctx.transport().on("GET", QStringLiteral("/profile"),
                           FakeTransport::envelope(QJsonObject{
                               {QStringLiteral("id"), 1},
                               {QStringLiteral("doctor_name"), QStringLiteral("林清和")}}));
        ctx.transport().on("GET", QStringLiteral("/profile"), reply);
        QCoro::waitFor(store.fetchProfile());
        QCOMPARE(store.profile()->realName, QStringLiteral("林清和"));
        QVERIFY(!store.error());

        QCoro::waitFor(store.fetchProfile());
        QCOMPARE(store.error(), error);
        QCOMPARE(store.profile()->realName, QStringLiteral("林清和")); // kept
        QVERIFY(!store.isLoading());

        // clear drops both the profile and the error text.
        store.clear();
        QVERIFY(!store.profile());
        QVERIFY(!store.error());
    }

    // A rejected token forgets only the sign-in; the next doctor must not see the last one.
    void anotherDoctorSigningInEmptiesTheProfile() {
        test::AuthFixture f;
        QVERIFY(f.signInAs(7));
        f.transport().on("GET", QStringLiteral("/profile"),
                         FakeTransport::envelope(QJsonObject{
                             {QStringLiteral("id"), 7},
                             {QStringLiteral("doctor_name"), QStringLiteral("林清和")}}));
        ProfileStore& store = f.ctx.app().profile();
        QCoro::waitFor(store.fetchProfile());
        QVERIFY(store.profile());

        // Each rejected token is followed by a sign-in; the profile survives a sign-in as the same
        // id 7 and is emptied by one as id 8.
        f.auth().handleUnauthorized();
        QVERIFY(f.signInAs(7));
        QVERIFY(store.profile()); // the same doctor again
        f.auth().handleUnauthorized();
        QVERIFY(f.signInAs(8));
        QVERIFY(!store.profile());
    }

    // The first PUT is accepted and the second refused with a 400 and a message, so one
    // ProfileChanges value shows both outcomes.
    void updateSendsOnlyTheGivenValues() {
        test::TestContext ctx;
        ctx.transport().on("PUT", QStringLiteral("/profile"), FakeTransport::envelope({}));
        ctx.transport().on("PUT", QStringLiteral("/profile"),
                           FakeTransport::envelope({}, 400, QStringLiteral("简介过长")));
        ProfileChanges changes;
        changes.userId = 1001;
        changes.bio = QStringLiteral("擅长脾胃病");
        QVERIFY(waitStatus(ctx.app().profileService().updateProfile(changes)));
        const auto body =
            QJsonDocument::fromJson(*ctx.transport().last("PUT", QStringLiteral("/profile"))->body)
                .object();
        // Only user_id and bio are set, and the body holds exactly those two keys; fields left
        // unset are omitted.
        QCOMPARE(body, (QJsonObject{{QStringLiteral("user_id"), 1001},
                                    {QStringLiteral("bio"), QStringLiteral("擅长脾胃病")}}));

        const Status refused = waitStatus(ctx.app().profileService().updateProfile(changes));
        // The refusal text is the update-failure prefix followed by the service's message.
        QCOMPARE(refused.error(), QStringLiteral("更新个人信息失败: 简介过长"));
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profile_store.moc"
