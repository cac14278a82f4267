/*
 * Tests AddressService against a FakeTransport: each case registers a canned reply on a method and
 * path, runs one operation, then checks the error text, the request count, the Authorization
 * header and the body. A failure reads as an operation prefix plus a reason: the reply's message,
 * a fixed text for some HTTP statuses, the transport's own error, or the operation's default text.
 * Success depends on the body's code as well as the HTTP status. A login change while a request is
 * in flight turns its result into an error, and a signed-out service sends nothing.
 */
#include "settings/address_fixtures.h"
#include "settings/address_service.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

using Reply = FakeTransport::Reply;

// A null request, or one sent without a body, yields an empty object instead of a parse.
QJsonObject bodyOf(const HttpRequest* request) {
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

// Keeps the status beside the body in table rows; the arguments are in the reverse order of
// FakeTransport::json.
Reply replyWith(int status, const QJsonObject& body) {
    return FakeTransport::json(body, status);
}

// The message key is left out when no message is given, so the service's fallback text is
// exercised.
QJsonObject refusal(int code, const QString& message = {}) {
    QJsonObject body{{QStringLiteral("code"), code}};
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    return body;
}

// Runs one operation by name against address 7 and gives its failure text, or empty text.
QString failureOf(AddressService& service, const QString& operation) {
    // A successful result gives empty error text, which is what the success rows compare against.
    if (operation == u"list")
        return settle(service.getUserAddresses()).error();
    if (operation == u"create")
        return settle(
                   service.createAddress(Address::fromJson(addressJson(0, QStringLiteral("王")))))
            .error();
    if (operation == u"update")
        return settle(service.updateAddress(
                          7, Address::fromJson(addressJson(7, QStringLiteral("王")))))
            .error();
    if (operation == u"delete")
        return settle(service.deleteAddress(7)).error();
    // Any other name, in practice "default", makes address 7 the default.
    return settle(service.setDefaultAddress(7)).error();
}

struct Route {
    QByteArray method;
    QString path;
};

// Gives the method and path each operation is expected to call, so the reply is registered and
// counted where the request goes.
Route routeOf(const QString& operation) {
    if (operation == u"list" || operation == u"create")
        return {operation == u"list" ? "GET" : "POST", QStringLiteral("/user/addresses")};
    if (operation == u"default")
        return {"POST", QStringLiteral("/user/addresses/7/default")};
    // The remaining names, update and delete, share the single-address path and differ only in
    // method.
    return {operation == u"update" ? "PUT" : "DELETE", QStringLiteral("/user/addresses/7")};
}

} // namespace

class TestAddressService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsLoosely_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("fullAddress");
        const QJsonObject bare;
        // With nothing set, the label comes out as this row's text, the default flag is false, and
        // fullAddress is empty.
        QTest::newRow("nothing at all") << bare << QStringLiteral("工作地址") << false << QString();
        QTest::newRow("type 3 without a name") << QJsonObject{{QStringLiteral("address_type"), 3}}
                                               << QStringLiteral("邮寄地址") << false << QString();
        QTest::newRow("type 9") << QJsonObject{{QStringLiteral("address_type"), 9}}
                                << QStringLiteral("其他") << false << QString();
        // The string "true" does not count as default, only a JSON boolean does; fullAddress joins
        // the present parts with no separator: "郑州市" + "花园路1号".
        QTest::newRow("own name wins, default only when exactly true")
            << QJsonObject{{QStringLiteral("address_type"), 2},
                           {QStringLiteral("address_name"), QStringLiteral("诊所")},
                           {QStringLiteral("is_default"), QStringLiteral("true")},
                           {QStringLiteral("city"), QStringLiteral("郑州市")},
                           {QStringLiteral("detail_address"), QStringLiteral("花园路1号")}}
            << QStringLiteral("诊所") << false << QStringLiteral("郑州市花园路1号");
        QTest::newRow("full record")
            << addressJson(3, QStringLiteral("王"), true) << QStringLiteral("诊所地址") << true
            << QStringLiteral("河南省郑州市金水区花园路1号");
    }
    void readsLoosely() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, label);
        QFETCH(bool, isDefault);
        QFETCH(QString, fullAddress);
        const Address address = Address::fromJson(json);
        QCOMPARE(address.label(), label);
        QCOMPARE(address.is_default, isDefault);
        QCOMPARE(address.fullAddress(), fullAddress);
        // Whatever fromJson accepted, toJson must write back in a form that a second fromJson
        // turns into an equal Address.
        QCOMPARE(Address::fromJson(address.toJson()), address); // sent back in the same form
    }

    void failures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("expected");
        // A refusal inside an HTTP 200 still fails: the body's code 500 decides, and its message
        // becomes the reason.
        QTest::newRow("list refused in a 200")
            << QStringLiteral("list") << replyWith(200, refusal(500, QStringLiteral("服务繁忙")))
            << QStringLiteral("获取地址列表失败: 服务繁忙");
        // With no message, the reason falls back to the operation's own default text, so the
        // prefix text appears twice.
        QTest::newRow("list refused without a message")
            << QStringLiteral("list") << replyWith(200, refusal(500))
            << QStringLiteral("获取地址列表失败: 获取地址列表失败");
        // Code 200 but no data: the list still counts as failed, with the fallback reason.
        QTest::newRow("list without data") << QStringLiteral("list") << replyWith(200, refusal(200))
                                           << QStringLiteral("获取地址列表失败: 获取地址列表失败");
        QTest::newRow("list rejected token")
            << QStringLiteral("list") << replyWith(401, refusal(401))
            << QStringLiteral("获取地址列表失败: 用户认证失败，请重新登录");
        // Transport-level failures give their own text as the reason, here for a timeout and for
        // an unreachable host.
        QTest::newRow("list timeout") << QStringLiteral("list") << FakeTransport::timeout()
                                      << QStringLiteral("获取地址列表失败: timeout");
        QTest::newRow("list transport")
            << QStringLiteral("list") << FakeTransport::failure(QStringLiteral("host unreachable"))
            << QStringLiteral("获取地址列表失败: host unreachable");
        // Create expects HTTP 201: a well-formed envelope in a plain 200 fails, and the envelope's
        // message becomes the reason.
        QTest::newRow("create answered 200")
            << QStringLiteral("create")
            << FakeTransport::envelope(addressJson(9, QStringLiteral("王")), 200,
                                       QStringLiteral("success"))
            << QStringLiteral("创建地址失败: success");
        QTest::newRow("create bad request")
            << QStringLiteral("create") << replyWith(400, refusal(400))
            << QStringLiteral("创建地址失败: 参数错误");
        // The reverse case: HTTP 201, but a body code of 500 still refuses the create.
        QTest::newRow("create refused in a 201")
            << QStringLiteral("create")
            << replyWith(201, refusal(500, QStringLiteral("地址数量已达上限")))
            << QStringLiteral("创建地址失败: 地址数量已达上限");
        // For 404 the fixed not-found reason replaces the server's own message.
        QTest::newRow("update missing")
            << QStringLiteral("update") << replyWith(404, refusal(404, QStringLiteral("not found")))
            << QStringLiteral("更新地址失败: 地址不存在");
        // For 400 a server message wins over the fixed text that the create row above gets without
        // one.
        QTest::newRow("update bad request")
            << QStringLiteral("update")
            << replyWith(400, refusal(400, QStringLiteral("手机号格式错误")))
            << QStringLiteral("更新地址失败: 手机号格式错误");
        QTest::newRow("update refused in a 200")
            << QStringLiteral("update")
            << replyWith(200, refusal(403, QStringLiteral("无权修改该地址")))
            << QStringLiteral("更新地址失败: 无权修改该地址");
        QTest::newRow("delete refused in a 200")
            << QStringLiteral("delete") << replyWith(200, refusal(500))
            << QStringLiteral("删除地址失败: 删除地址失败");
        QTest::newRow("delete server error")
            << QStringLiteral("delete")
            << replyWith(500, refusal(500, QStringLiteral("数据库异常")))
            << QStringLiteral("删除地址失败: 数据库异常");
        QTest::newRow("default missing")
            << QStringLiteral("default") << replyWith(404, refusal(404))
            << QStringLiteral("设置默认地址失败: 地址不存在");
        QTest::newRow("default refused in a 200")
            << QStringLiteral("default") << replyWith(200, refusal(500, QStringLiteral("稍后再试")))
            << QStringLiteral("设置默认地址失败: 稍后再试");
    }
    // Each row also checks that exactly one request reached the route, so a failure is not
    // followed by a retry.
    void failures() {
        QFETCH(QString, operation);
        QFETCH(Reply, reply);
        QFETCH(QString, expected);
        TestContext context;
        signIn(context);
        const Route route = routeOf(operation);
        context.transport().on(route.method, route.path, reply);
        QCOMPARE(failureOf(context.app().addressService(), operation), expected);
        QCOMPARE(context.transport().count(route.method, route.path), 1);
    }

    void successes_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Reply>("reply");
        // Code 0 counts as success for update, and so does a body without any code.
        QTest::newRow("update with code 0")
            << QStringLiteral("update") << FakeTransport::envelope({}, 0);
        QTest::newRow("update without a code") << QStringLiteral("update") << replyWith(200, {});
        QTest::newRow("delete") << QStringLiteral("delete") << FakeTransport::envelope({});
        QTest::newRow("default") << QStringLiteral("default") << FakeTransport::envelope({});
        // Create succeeds on HTTP 201 with code 200 and the record as data.
        QTest::newRow("create answered 201")
            << QStringLiteral("create")
            << FakeTransport::json(
                   QJsonObject{{QStringLiteral("code"), 200},
                               {QStringLiteral("data"), addressJson(9, QStringLiteral("王"))}},
                   201);
    }
    void successes() {
        QFETCH(QString, operation);
        QFETCH(Reply, reply);
        TestContext context;
        signIn(context);
        const Route route = routeOf(operation);
        context.transport().on(route.method, route.path, reply);
        QCOMPARE(failureOf(context.app().addressService(), operation), QString());

        const HttpRequest* sent = context.transport().last(route.method, route.path);
        QVERIFY(sent);
        // The header must carry the exact stored token after "Bearer ", read back from the
        // preference where signIn put it.
        QVERIFY(sent->headers.contains(
            {"Authorization",
             "Bearer " + context.preferences().get(storageKeys::token)->toUtf8()}));
        // Only create and update send a body; delete and set-default must send none at all, not
        // even an empty one.
        const bool carriesRecord = operation == u"create" || operation == u"update";
        QCOMPARE(sent->body.has_value(), carriesRecord);
        if (carriesRecord)
            QCOMPARE(bodyOf(sent).value(u"recipient_name").toString(), QStringLiteral("王"));
    }

    void listAndDefaultAreRead() {
        TestContext context;
        signIn(context);
        context.transport().on("GET", QStringLiteral("/user/addresses"),
                               addressList({addressJson(3, QStringLiteral("甲")),
                                            addressJson(7, QStringLiteral("乙"), true)}));
        context.transport().on("GET", QStringLiteral("/user/addresses/default"),
                               FakeTransport::envelope(addressJson(7, QStringLiteral("乙"), true)));
        AddressService& service = context.app().addressService();

        const auto list = settle(service.getUserAddresses());
        QVERIFY(list);
        QCOMPARE(list.value().size(), 2);
        QCOMPARE(list.value().at(1).recipient_name, QStringLiteral("乙"));
        QVERIFY(list.value().at(1).is_default);

        const auto found = QCoro::waitFor(service.getDefaultAddress());
        QVERIFY(found);
        QCOMPARE(found->id, 7);
    }

    // Data of the wrong type reads as an empty list rather than a failure, while getDefaultAddress
    // yields nothing both for an empty envelope and for a server error.
    void oddRepliesReadAsNothing() {
        TestContext context;
        signIn(context);
        context.transport().on("GET", QStringLiteral("/user/addresses"),
                               FakeTransport::envelope(QJsonObject{
                                   {QStringLiteral("addresses"), QStringLiteral("none")}}));
        context.transport().on("GET", QStringLiteral("/user/addresses/default"),
                               FakeTransport::envelope({}));
        context.transport().on("GET", QStringLiteral("/user/addresses/default"),
                               replyWith(500, refusal(500)));
        AddressService& service = context.app().addressService();
        const auto list = settle(service.getUserAddresses());
        QVERIFY(list);
        QVERIFY(list.value().isEmpty());
        QVERIFY(!QCoro::waitFor(service.getDefaultAddress()));
        QVERIFY(!QCoro::waitFor(service.getDefaultAddress()));
        // Each call to getDefaultAddress sends its own request, so neither empty result comes from
        // a cache.
        QCOMPARE(context.transport().count("GET", QStringLiteral("/user/addresses/default")), 2);
    }

    void signedOutFailsBeforeSending_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list") << QStringLiteral("list")
                              << QStringLiteral("获取地址列表失败: 用户未登录");
        QTest::newRow("create") << QStringLiteral("create")
                                << QStringLiteral("创建地址失败: 用户未登录");
        QTest::newRow("update") << QStringLiteral("update")
                                << QStringLiteral("更新地址失败: 用户未登录");
        QTest::newRow("delete") << QStringLiteral("delete")
                                << QStringLiteral("删除地址失败: 用户未登录");
        QTest::newRow("default") << QStringLiteral("default")
                                 << QStringLiteral("设置默认地址失败: 用户未登录");
    }
    // With no signIn, every operation fails with the not-signed-in reason.
    void signedOutFailsBeforeSending() {
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        TestContext context;
        QCOMPARE(failureOf(context.app().addressService(), operation), expected);
        // The default lookup also gives nothing without sending.
        QVERIFY(!QCoro::waitFor(context.app().addressService().getDefaultAddress()));
        QVERIFY(context.transport().sent().isEmpty());
    }

    // The reply is held behind a gate so the login generation can change between sending and
    // answering.
    void signInChangedWhileWaiting() {
        TestContext context;
        signIn(context);
        auto gate = std::make_shared<Notifier>();
        Reply held = addressList({addressJson(3, QStringLiteral("甲"))});
        held.gate = gate;
        context.transport().on("GET", QStringLiteral("/user/addresses"), held);

        auto pending = context.app().addressService().getUserAddresses();
        // Waits until the request is really sent, so the bump lands while the reply is pending
        // rather than before sending.
        QTRY_COMPARE(context.transport().sent().size(), 1);
        context.app().requests().bumpLoginGeneration(); // a sign-out while the reply travels
        // Opening the gate delivers a valid list, yet the result must be an error because the
        // login generation has changed since sending.
        Q_EMIT gate->fired();
        QCOMPARE(settle(std::move(pending)).error(),
                 QStringLiteral("获取地址列表失败: 登录状态已变更，请重试"));
    }
};

QTEST_GUILESS_MAIN(TestAddressService)
#include "tst_address_service.moc"
