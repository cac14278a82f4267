/*
 * Tests how AddressStore caches the address list against a scripted fake transport and a fake
 * clock. The checks cover when a load reaches the network, how overlapping and forced loads
 * combine, and how create, update, delete and set-default change the cached list. They also cover
 * how clearing or signing out empties it. Each test signs in, scripts replies for the address
 * paths, drives the store through QCoro::waitFor or settle, and then checks the ids, the default
 * flags, the error text and how many list requests were sent. A reply given a Notifier gate stays
 * held until the test fires the gate, so the store can be observed mid-load.
 */
#include "core/auth/auth_store.h"
#include "settings/address_fixtures.h"
#include "settings/address_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// Every list GET and the create POST use this path, and listRequests counts GETs on it alone.
const QString kList = QStringLiteral("/user/addresses");

// Keeps the ids in list order, so comparisons check both which addresses the store holds and their
// order.
QList<qint64> idsOf(const QList<Address>& addresses) {
    QList<qint64> ids;
    for (const Address& address : addresses)
        ids.append(address.id);
    return ids;
}

// Tests compare this with a one-element list to show that exactly one entry carries the default
// flag, or with nothing to show that none does.
QList<qint64> defaultsOf(const QList<Address>& addresses) {
    QList<qint64> ids;
    for (const Address& address : addresses) {
        if (address.is_default)
            ids.append(address.id);
    }
    return ids;
}

// Ids 3, 7 and 9, with only 3 flagged default by the third argument; most expectations below are
// built from these ids.
QJsonArray threeAddresses() {
    return {addressJson(3, QStringLiteral("甲"), true), addressJson(7, QStringLiteral("乙")),
            addressJson(9, QStringLiteral("丙"))};
}

// A signed-in context whose list holds the three sample addresses, loaded once; later list
// requests get `next` in turn, its last reply repeating.
struct Loaded {
    TestContext context;
    // Members are initialised in declaration order, so context exists before this reference into
    // its app is taken.
    AddressStore& store = context.app().addressStore();
    // The three-address reply is scripted before `next`, so the constructor's own load consumes it
    // and every later list GET takes the following entries.
    explicit Loaded(const QList<FakeTransport::Reply>& next = {}) {
        signIn(context);
        context.transport().on("GET", kList, addressList(threeAddresses()));
        for (const auto& reply : next)
            context.transport().on("GET", kList, reply);
        // Blocking here means every test starts with 3, 7 and 9 cached and exactly one list
        // request counted.
        QCoro::waitFor(store.loadAddresses());
    }
    // A result of 1 means nothing has reloaded the list since construction.
    int listRequests() { return context.transport().count("GET", kList); }
};

} // namespace

class TestAddressStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the freshness limit: 299999 ms after a non-empty load still counts as fresh
    // (one request), 300000 ms is stale (a second request), and an empty list is fetched again
    // after only 1000 ms.
    void reopeningReloadsOnlyWhenNeeded_data() {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("requests");
        QTest::newRow("non-empty and fresh") << threeAddresses() << qint64(299999) << 1;
        QTest::newRow("non-empty and stale") << threeAddresses() << qint64(300000) << 2;
        QTest::newRow("empty") << QJsonArray() << qint64(1000) << 2;
    }
    // Both loads are unforced, so only the store's freshness rule decides whether the second call
    // sends a GET.
    void reopeningReloadsOnlyWhenNeeded() {
        QFETCH(QJsonArray, list);
        QFETCH(qint64, laterMs);
        QFETCH(int, requests);
        TestContext context;
        signIn(context);
        context.transport().on("GET", kList, addressList(list));
        AddressStore& store = context.app().addressStore();
        QCoro::waitFor(store.loadAddresses());
        // Only the fake clock moves; no real time passes between the two loads.
        context.clock().advanceMs(laterMs);
        QCoro::waitFor(store.loadAddresses());
        QCOMPARE(context.transport().count("GET", kList), requests);
        // In the empty row this expects zero entries, so the second fetch of an empty reply still
        // leaves the list empty.
        QCOMPARE(store.addresses().size(), list.size());
    }

    // The gated reply holds the first GET open; a second unforced load during it returns without
    // sending a request and without ending the loading state.
    void aLoadUnderWayIsNotRepeated() {
        TestContext context;
        signIn(context);
        auto gate = std::make_shared<Notifier>();
        auto held = addressList(threeAddresses());
        held.gate = gate;
        context.transport().on("GET", kList, held);
        AddressStore& store = context.app().addressStore();

        // The task is not awaited yet, but isLoading is already true right after the call, so the
        // request is under way before first is awaited.
        auto first = store.loadAddresses();
        QVERIFY(store.isLoading());
        QCoro::waitFor(store.loadAddresses()); // returns at once
        QVERIFY(store.isLoading());
        // Releasing the gate lets the held reply arrive so first can finish.
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(first));
        QVERIFY(!store.isLoading());
        // A single GET proves the second call issued none of its own.
        QCOMPARE(context.transport().count("GET", kList), 1);
        QCOMPARE(idsOf(store.addresses()), (QList<qint64>{3, 7, 9}));
    }

    // The second list GET answers 500 with a message; the error text joins the store's
    // load-failure prefix to that message while the cached list survives.
    void aFailedLoadKeepsTheList() {
        Loaded loaded(
            {FakeTransport::json(QJsonObject{{QStringLiteral("code"), 500},
                                             {QStringLiteral("message"), QStringLiteral("维护中")}},
                                 500)});
        // The argument forces the reload; unforced, a call made 0 ms after the first load would
        // count as fresh and send nothing.
        QCoro::waitFor(loaded.store.loadAddresses(true));
        QCOMPARE(idsOf(loaded.store.addresses()), (QList<qint64>{3, 7, 9}));
        QCOMPARE(loaded.store.error(), QStringLiteral("获取地址列表失败: 维护中"));
        QVERIFY(!loaded.store.isLoading());
    }

    // The service acknowledges the default change with an empty envelope, and the store updates
    // its flags locally instead of fetching the list again.
    void settingTheDefaultLeavesExactlyOne() {
        Loaded loaded;
        loaded.context.transport().on("POST", QStringLiteral("/user/addresses/7/default"),
                                      FakeTransport::envelope({}));
        // settle's result is true for a success here and false in the refusal rows of
        // refusalsKeepTheListAndSayWhy.
        QVERIFY(settle(loaded.store.setDefaultAddress(7)));
        QCOMPARE(defaultsOf(loaded.store.addresses()), QList<qint64>{7});
        QCOMPARE(loaded.store.defaultAddress()->id, 7);
        QCOMPARE(loaded.listRequests(), 1); // no reload
    }

    // The list's second scripted reply holds the edited 3 and the unchanged 7 only, so the checks
    // show the cache follows the service after an edit rather than the record sent.
    void anEditIsFollowedByAForcedReload() {
        const QJsonObject edited = addressJson(3, QStringLiteral("甲（改）"));
        Loaded loaded({addressList({edited, addressJson(7, QStringLiteral("乙"))})});
        loaded.context.transport().on("PUT", QStringLiteral("/user/addresses/3"),
                                      FakeTransport::envelope({}));

        Address record = Address::fromJson(edited); // is_default false, as the dialog sends it
        QVERIFY(settle(loaded.store.updateAddress(3, record)));
        const HttpRequest* put =
            loaded.context.transport().last("PUT", QStringLiteral("/user/addresses/3"));
        QVERIFY(put && put->body);
        // The body carries is_default exactly as the record had it, false here.
        QCOMPARE(QJsonDocument::fromJson(*put->body).object().value(u"is_default"),
                 QJsonValue(false));
        // The second request is the reload that follows the update, sent even though the first
        // load is still fresh.
        QCOMPARE(loaded.listRequests(), 2);
        QCOMPARE(loaded.store.addresses().first().recipient_name, QStringLiteral("甲（改）"));
        QVERIFY(!loaded.store.defaultAddress()); // the flags the service reported
    }

    // The first GET is held when a forced load arrives; the forced call returns at once, and the
    // test expects its reload to be sent only after the first finishes.
    void aForcedReloadDuringALoadRunsAfterIt() {
        TestContext context;
        signIn(context);
        auto gate = std::make_shared<Notifier>();
        auto stale = addressList(threeAddresses());
        stale.gate = gate;
        context.transport().on("GET", kList, stale);
        context.transport().on("GET", kList, addressList({addressJson(7, QStringLiteral("乙"))}));
        AddressStore& store = context.app().addressStore();

        auto first = store.loadAddresses();
        // Returns although the gate is still closed, so the forced load does not block on the held
        // one.
        QCoro::waitFor(store.loadAddresses(true));
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(first));
        QCOMPARE(context.transport().count("GET", kList), 2);
        // The final list is the second reply's single address 7, not the stale three from the held
        // reply.
        QCOMPARE(idsOf(store.addresses()), QList<qint64>{7});
    }

    // The create is answered with status 201 and the id the service assigned; the store appends
    // that record after the existing ones without a reload.
    void aCreatedAddressIsAppended() {
        Loaded loaded;
        loaded.context.transport().on(
            "POST", kList,
            FakeTransport::json(QJsonObject{{QStringLiteral("code"), 200},
                                            {QStringLiteral("data"),
                                             addressJson(1765000000000, QStringLiteral("丁"))}},
                                201));
        // 299000 ms after the load, so the list is still fresh when the address is added.
        loaded.context.clock().advanceMs(299000);
        QVERIFY(settle(
            loaded.store.addAddress(Address::fromJson(addressJson(0, QStringLiteral("丁"))))));
        QCOMPARE(idsOf(loaded.store.addresses()), (QList<qint64>{3, 7, 9, 1765000000000}));
        loaded.context.clock().advanceMs(299000); // the change counts as a fresh load
        QCoro::waitFor(loaded.store.loadAddresses());
        // Still one request: 598000 ms have passed since the first load, but only 299000 since the
        // add, below the 300000 ms limit.
        QCOMPARE(loaded.listRequests(), 1);
    }

    // Each row scripts one refused reply; the expected error is the operation's failure prefix
    // followed by the service's message, and the delete row, whose reply has no message, expects
    // the prefix text repeated as the reason.
    void refusalsKeepTheListAndSayWhy_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("create answered 200")
            << QByteArray("POST") << kList
            << FakeTransport::envelope(addressJson(11, QStringLiteral("丁")), 200,
                                       QStringLiteral("success"))
            << QStringLiteral("创建地址失败: success");
        QTest::newRow("delete refused in a 200")
            << QByteArray("DELETE") << QStringLiteral("/user/addresses/7")
            << FakeTransport::json(QJsonObject{{QStringLiteral("code"), 500}})
            << QStringLiteral("删除地址失败: 删除地址失败");
        QTest::newRow("default refused")
            << QByteArray("POST") << QStringLiteral("/user/addresses/7/default")
            << FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404)
            << QStringLiteral("设置默认地址失败: 地址不存在");
        QTest::newRow("update refused in a 200")
            << QByteArray("PUT") << QStringLiteral("/user/addresses/7")
            << FakeTransport::envelope({}, 500, QStringLiteral("无权修改"))
            << QStringLiteral("更新地址失败: 无权修改");
    }
    // Whichever operation is refused, the list, its single default 3 and the request count must
    // all stay as the constructor left them.
    void refusalsKeepTheListAndSayWhy() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, error);
        Loaded loaded;
        loaded.context.transport().on(method, path, reply);
        AddressStore& store = loaded.store;
        const Address record = Address::fromJson(addressJson(7, QStringLiteral("乙")));
        bool done = true;
        // The path test comes after the method checks because both the default change and the
        // create are POSTs.
        if (method == "DELETE")
            done = settle(store.deleteAddress(7));
        else if (method == "PUT")
            done = settle(store.updateAddress(7, record));
        else if (path.endsWith(u"/default"))
            done = settle(store.setDefaultAddress(7));
        else
            done = settle(store.addAddress(record));
        QVERIFY(!done);
        QCOMPARE(store.error(), error);
        QCOMPARE(idsOf(store.addresses()), (QList<qint64>{3, 7, 9}));
        QCOMPARE(defaultsOf(store.addresses()), QList<qint64>{3});
        // A refusal triggers no reload.
        QCOMPARE(loaded.listRequests(), 1);
    }

    // While the cached list has a flagged entry, getDefaultAddress answers from it and sends no
    // request to the default endpoint.
    void theDefaultComesFromTheListWhenItHasOne() {
        Loaded loaded;
        QCOMPARE(QCoro::waitFor(loaded.store.getDefaultAddress())->id, 3);
        QCOMPARE(loaded.context.transport().count("GET", QStringLiteral("/user/addresses/default")),
                 0);

        // After clearing, no cached entry exists, so the next call must ask the service and
        // returns its address 5.
        loaded.store.clear();
        loaded.context.transport().on(
            "GET", QStringLiteral("/user/addresses/default"),
            FakeTransport::envelope(addressJson(5, QStringLiteral("戊"))));
        QCOMPARE(QCoro::waitFor(loaded.store.getDefaultAddress())->id, 5);
    }

    // Logging out through the auth store is enough to empty the address store, which the test
    // never touches directly.
    void signingOutEmptiesTheList() {
        Loaded loaded;
        QCoro::waitFor(loaded.context.app().auth().logout());
        QVERIFY(loaded.store.addresses().isEmpty());
        QVERIFY(!loaded.store.defaultAddress());
    }

    // The forced reload's reply is held while the store is cleared; clearing resets loading and
    // error at once, and the reply released afterwards is not written into the emptied list.
    void clearingEmptiesAndDropsLateReplies() {
        auto gate = std::make_shared<Notifier>();
        auto late = addressList(threeAddresses());
        late.gate = gate;
        Loaded loaded({late, addressList(threeAddresses())});
        AddressStore& store = loaded.store;

        auto pending = store.loadAddresses(true);
        store.clear();
        QVERIFY(store.addresses().isEmpty());
        QVERIFY(!store.isLoading());
        QVERIFY(!store.error());
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(pending));
        QVERIFY(store.addresses().isEmpty());

        // A cleared list counts as never loaded.
        QCoro::waitFor(store.loadAddresses());
        // Three requests: the constructor's load, the dropped forced one and the load after
        // clearing, which takes the last scripted reply.
        QCOMPARE(loaded.listRequests(), 3);
        QCOMPARE(store.addresses().size(), 3);
    }
};

// Generates a main that runs the tests under a QCoreApplication, giving the QCoro tasks an event
// loop without a GUI.
QTEST_GUILESS_MAIN(TestAddressStore)
#include "tst_address_store.moc"
