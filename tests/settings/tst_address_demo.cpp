/*
 * Drives the address store and service against the demo backend in a signed-in demo context.
 * Additions, default changes, edits and deletions are checked to persist across reloads within one
 * context. The default address and the older /addresses path each read the single seeded address,
 * and the empty switch stored in preferences makes the list come back empty. Failed calls are
 * checked through the store's error text, which joins an operation prefix to the backend's reason.
 */
#include "core/coerce.h"
#include "demo/demo_switches.h"
#include "settings/address_fixtures.h"
#include "settings/address_service.h"
#include "settings/address_store.h"
#include "support/demo_context.h"

#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// Only the text fields are filled; id and is_default keep whatever Address starts with, so the id
// comes from the demo backend on creation.
Address newAddress(const QString& name) {
    Address address;
    address.recipient_name = name;
    address.recipient_phone = QStringLiteral("13900000000");
    address.province = QStringLiteral("北京市");
    address.city = QStringLiteral("北京市");
    address.district = QStringLiteral("海淀区");
    address.detail_address = QStringLiteral("学院路 1 号");
    address.address_name = QStringLiteral("家");
    return address;
}

// Keeps list order; comparing the result with a one-element list checks that exactly one address
// holds the default.
QList<qint64> defaultsOf(const QList<Address>& addresses) {
    QList<qint64> ids;
    for (const Address& address : addresses) {
        if (address.is_default)
            ids.append(address.id);
    }
    return ids;
}

} // namespace

// The address screens exercised against the demo backend's routes.
class TestAddressDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressesLiveForTheRun() {
        DemoContext demo;
        signIn(demo);
        AddressStore& store = demo.app().addressStore();
        QCoro::waitFor(store.loadAddresses());
        QCOMPARE(store.addresses().size(), 1);
        QCOMPARE(store.defaultAddress()->address_name, QStringLiteral("诊所地址"));
        const qint64 clinic = store.addresses().first().id;

        // Created with the current time in milliseconds as its id.
        QVERIFY(settle(store.addAddress(newAddress(QStringLiteral("张三")))));
        // The new record is expected at the end of the list, and the demo clock must not move
        // between creation and this read for the id to equal nowMs().
        const qint64 created = store.addresses().last().id;
        QCOMPARE(created, demo.clock().nowMs());

        QVERIFY(settle(store.setDefaultAddress(created)));
        // Reloads so the comparison sees what the demo backend kept after the change, not only the
        // store's own update.
        QCoro::waitFor(store.loadAddresses(true));
        QCOMPARE(defaultsOf(store.addresses()), QList<qint64>{created});

        // An edit carries is_default false; the demo keeps the default where it was.
        Address edited = newAddress(QStringLiteral("张三丰"));
        QVERIFY(settle(store.updateAddress(created, edited)));
        QCOMPARE(store.addresses().last().recipient_name, QStringLiteral("张三丰"));
        QCOMPARE(defaultsOf(store.addresses()), QList<qint64>{created});

        QVERIFY(settle(store.deleteAddress(clinic)));
        QCoro::waitFor(store.loadAddresses(true));
        QCOMPARE(store.addresses().size(), 1);
        // The second delete of the same id must fail, and the store's error carries the backend's
        // not-found reason after its delete prefix.
        QVERIFY(!settle(store.deleteAddress(clinic)));
        QCOMPARE(store.error(), QStringLiteral("删除地址失败: 地址不存在"));
        // Making a deleted address the default fails in the same way, with the set-default prefix.
        QVERIFY(!settle(store.setDefaultAddress(clinic)));
        QCOMPARE(store.error(), QStringLiteral("设置默认地址失败: 地址不存在"));
    }

    void theDefaultAndTheOlderListPath() {
        DemoContext demo;
        signIn(demo);
        const auto found = QCoro::waitFor(demo.app().addressService().getDefaultAddress());
        QVERIFY(found);
        QCOMPARE(found->province, QStringLiteral("河南省"));
        const auto older = QCoro::waitFor(demo.app().service().get(QStringLiteral("/addresses")));
        QVERIFY(older.success);
        QCOMPARE(asList(asRecord(older.data).value(u"addresses")).size(), 1);
    }

    void emptySwitchEmptiesTheList() {
        DemoContext demo;
        signIn(demo);
        demo.preferences().set(demo::switchKeys::empty, QStringLiteral("1"));
        const auto list = settle(demo.app().addressService().getUserAddresses());
        QVERIFY(list);
        QVERIFY(list.value().isEmpty());
    }
};

// No widgets are created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAddressDemo)
#include "tst_address_demo.moc"
