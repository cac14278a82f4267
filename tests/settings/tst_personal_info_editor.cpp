/*
 * Tests PersonalInfoEditor, which loads a doctor's profile and price multiplier, saves edits to
 * both and reports results as Feedback notices. The Fixture signs in, scripts a multiplier reading
 * of 1.5 and accepted multiplier saves, hosts Feedback on a bare QObject and records the text of
 * each notice. Tests add profile replies in the order the editor will consume them. The checks
 * cover the order of requests in a save, the fields the profile PUT carries, saves that outlive
 * the editor or the sign-in, and the refusals that stop a save before the multiplier is written.
 */
#include "core/feedback.h"
#include "settings/address_fixtures.h"
#include "settings/personal_info_editor.h"
#include "settings/price_multiplier_store.h"
#include "settings/profile_store.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using hc::test::FakeTransport;

namespace {

const QString kProfile = QStringLiteral("/profile");
const QString kMultiplier = QStringLiteral("/auth/price-multiplier");

// Only title varies, so a test can tell from the title which scripted GET produced the profile it
// sees.
QJsonObject profileJson(const QString& title) {
    return {{u"id"_s, 1001},
            {u"doctor_name"_s, u"林清和"_s},
            {u"hospital"_s, u"禾川中医诊所"_s},
            {u"department"_s, u"中医内科"_s},
            {u"title"_s, title},
            {u"phone"_s, u"13800000000"_s},
            {u"avatar"_s, u"/uploads/avatar.png"_s},
            {u"bio"_s, u"擅长脾胃病"_s}};
}

// ctx and feedback are declared before editor so both exist when the editor is built from them.
struct Fixture {
    test::TestContext ctx;
    QObject window; // stands in for the window that shows the notices
    Feedback feedback;
    PersonalInfoEditor editor{ctx.app().profileService(), ctx.app().profile(),
                              ctx.app().priceMultiplier(), feedback};
    QStringList notices;

    Fixture() {
        test::signIn(ctx);
        feedback.attachHost(&window);
        // Only each notice's text is kept; tests compare the whole list, so an extra or missing
        // notice fails.
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice.text); });
        FakeTransport& t = ctx.transport();
        // The multiplier reads 1.5 and accepts saves in every test, so only the profile replies
        // differ between tests.
        t.on("GET", kMultiplier,
             FakeTransport::envelope(QJsonObject{{u"price_multiplier"_s, 1.5}}));
        t.on("PUT", kMultiplier, FakeTransport::envelope(QJsonObject()));
    }
    // Scripts answer in order, so each test gives the profile's readings and save.
    void profileReadings(const QStringList& titles) {
        // Each title becomes one more profile GET reply, consumed in the order given.
        for (const QString& title : titles)
            ctx.transport().on("GET", kProfile, FakeTransport::envelope(profileJson(title)));
    }

    // Method and path of every request in send order, so a test can slice off what load sent and
    // compare only the save's requests.
    QStringList calls() {
        QStringList list;
        for (const HttpRequest& request : ctx.transport().sent())
            list.append(QString::fromLatin1(request.method) + u' ' +
                        FakeTransport::pathOf(request.url));
        return list;
    }
    // Returns an empty object when no such request was sent, so a missing request shows up as
    // missing values rather than a crash.
    QJsonObject body(const QByteArray& method, const QString& path) {
        const HttpRequest* request = ctx.transport().last(method, path);
        return request ? QJsonDocument::fromJson(request->body.value_or(QByteArray())).object()
                       : QJsonObject();
    }
};

} // namespace

class TestPersonalInfoEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Profile, then multiplier, then a fresh profile for the screen and one for the sidebar.
    void saveRunsInOrder() {
        Fixture f;
        // The first title is what load reads; the second is what the two reads after saving
        // return, showing both the editor and the shared ProfileStore refreshed.
        f.profileReadings({u"主治医师"_s, u"副主任医师"_s});
        f.ctx.transport().on("PUT", kProfile, FakeTransport::envelope(QJsonObject()));
        QCoro::waitFor(f.editor.load());
        QCOMPARE(f.editor.multiplier(), 1.5);
        QCOMPARE(f.editor.profile()->title, u"主治医师"_s);
        // Marks where load's requests end, so only the save's four are compared.
        const qsizetype before = f.calls().size();

        // The text arguments are padded with spaces; the expected PUT body holds them trimmed.
        const bool saved =
            QCoro::waitFor(f.editor.save(QStringLiteral(" 林清和 "), QStringLiteral(" 副主任医师 "),
                                         QStringLiteral(" 简介 "), 2.0));
        QVERIFY(saved);
        QCOMPARE(f.calls().mid(before),
                 (QStringList{u"PUT /profile"_s, u"PUT /auth/price-multiplier"_s, u"GET /profile"_s,
                              u"GET /profile"_s}));
        const QJsonObject sent = f.body("PUT", kProfile);
        // user_id comes from the loaded profile's id 1001, and the avatar is carried over from the
        // load although save takes no avatar argument.
        QCOMPARE(sent.value(u"user_id"_s).toInt(), 1001);
        QCOMPARE(sent.value(u"doctor_name"_s).toString(), u"林清和"_s);
        QCOMPARE(sent.value(u"title"_s).toString(), u"副主任医师"_s);
        QCOMPARE(sent.value(u"bio"_s).toString(), u"简介"_s);
        QCOMPARE(sent.value(u"avatar"_s).toString(), u"/uploads/avatar.png"_s);
        // The hospital shown on the screen must not overwrite the doctor's department.
        QVERIFY(!sent.contains(u"department"_s));
        QCOMPARE(f.body("PUT", kMultiplier).value(u"price_multiplier"_s).toDouble(), 2.0);
        QCOMPARE(f.editor.profile()->title, u"副主任医师"_s);
        // The app's ProfileStore shows the new title too, from the last of the four requests.
        QCOMPARE(f.ctx.app().profile().profile()->title, u"副主任医师"_s);
        QCOMPARE(f.notices, QStringList{u"个人信息保存成功"_s});
        QVERIFY(!f.editor.isSaving());
        QVERIFY(!f.editor.isLoading());
    }

    // The doctor leaves the screen while "保存" runs, or the sign-in ends meanwhile.
    void saveFinishesWithoutTheScreen_data() {
        // Both rows destroy the editor while its profile PUT is held; the second also ends the
        // sign-in before the reply arrives.
        QTest::addColumn<bool>("signInEnds");
        QTest::newRow("screen left") << false;
        QTest::newRow("sign-in ended") << true;
    }
    void saveFinishesWithoutTheScreen() {
        QFETCH(bool, signInEnds);
        Fixture f;
        f.profileReadings({u"主治医师"_s, u"副主任医师"_s});
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply held = FakeTransport::envelope(QJsonObject());
        held.gate = gate;
        f.ctx.transport().on("PUT", kProfile, held);
        // The editor lives on the heap so it can be destroyed mid-save, unlike the fixture's own
        // editor.
        auto editor = std::make_unique<PersonalInfoEditor>(
            f.ctx.app().profileService(), f.ctx.app().profile(), f.ctx.app().priceMultiplier(),
            f.feedback);
        QCoro::waitFor(editor->load());
        QCoro::Task<bool> saving = editor->save(u"林清和"_s, u"副主任医师"_s, u""_s, 2.0);
        // Waits until the PUT has really been sent before the editor goes away.
        QTRY_COMPARE(f.ctx.transport().count("PUT", kProfile), 1);
        editor.reset();
        // Bumping the login generation ends the sign-in the save began under.
        if (signInEnds)
            f.ctx.app().requests().bumpLoginGeneration();
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(saving));

        // After the sign-in ends, the save stops once the profile PUT returns: no multiplier PUT,
        // no refresh GET beyond the one load sent, and no notice.
        if (signInEnds) {
            QCOMPARE(f.ctx.transport().count("PUT", kMultiplier), 0);
            QCOMPARE(f.ctx.transport().count("GET", kProfile), 1);
            QVERIFY(f.notices.isEmpty());
            return;
        }
        // With only the screen gone, the task still writes the multiplier, refreshes the shared
        // store and raises the success notice through the shared Feedback.
        QCOMPARE(f.body("PUT", kMultiplier).value(u"price_multiplier"_s).toDouble(), 2.0);
        QCOMPARE(f.ctx.app().profile().profile()->title, u"副主任医师"_s);
        QCOMPARE(f.notices, QStringList{u"个人信息保存成功"_s});
    }

    // A 400 refusal of the profile PUT ends the save there: the notice nests the save-failure
    // prefix, the update-failure prefix and the service message, and neither the multiplier PUT
    // nor a refresh GET is sent.
    void refusedSaveStopsAndKeepsTheProfile() {
        Fixture f;
        f.profileReadings({u"主治医师"_s});
        QCoro::waitFor(f.editor.load());
        f.ctx.transport().on(
            "PUT", kProfile,
            FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("职称过长")));
        const bool saved = QCoro::waitFor(f.editor.save(u"林清和"_s, u"主任"_s, u""_s, 3.0));
        QVERIFY(!saved);
        QCOMPARE(f.notices, QStringList{u"保存失败: 更新个人信息失败: 职称过长"_s});
        QCOMPARE(f.ctx.transport().count("PUT", kMultiplier), 0);
        QCOMPARE(f.ctx.transport().count("GET", kProfile), 1);
        QVERIFY(!f.editor.isSaving());
    }

    // A 500 on the profile read leaves no profile while the multiplier still loads as 1.5; save
    // then refuses locally with a second notice and sends no profile PUT.
    void unloadedProfileCannotBeSaved() {
        Fixture f;
        f.ctx.transport().on("GET", kProfile, FakeTransport::json(QJsonObject(), 500));
        QCoro::waitFor(f.editor.load());
        QVERIFY(!f.editor.profile());
        QCOMPARE(f.editor.multiplier(), 1.5);
        const bool saved = QCoro::waitFor(f.editor.save(u"林清和"_s, u"主任"_s, u""_s, 1.0));
        QVERIFY(!saved);
        QCOMPARE(f.notices, (QStringList{u"加载用户信息失败: 获取个人档案失败: 网络请求失败: 500"_s,
                                         u"用户信息未加载"_s}));
        QCOMPARE(f.ctx.transport().count("PUT", kProfile), 0);
    }
};

QTEST_GUILESS_MAIN(TestPersonalInfoEditor)
#include "tst_personal_info_editor.moc"
