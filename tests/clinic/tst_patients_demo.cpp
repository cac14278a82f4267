#include "app/app_context.h"
#include "clinic/order_service.h"
#include "clinic/patient_records.h"
#include "clinic/patient_service.h"
#include "core/coerce.h"
#include "core/storage_keys.h"
#include "support/demo_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;
using test::DemoContext;

namespace {

QJsonArray listOf(const ServiceResult& result) {
    return asRecord(result.data).value(u"list").toArray();
}

// Whether the follow-up fetch of an order found it.
QCoro::Task<> reorderFound(OrderService& orders, QString id, std::optional<bool>& found) {
    const auto fetched = co_await orders.getReorderDetail(std::move(id));
    found = fetched && fetched.value();
}

} // namespace

class TestPatientsDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Enough patients for three pages of 20, the last one short; the statistics agree.
    void threePages() {
        DemoContext ctx;
        PatientService& service = ctx.app().patientService();
        QList<int> sizes;
        for (int page = 1; page <= 4; ++page)
            sizes.append(int(listOf(QCoro::waitFor(service.getPatientList(page, 20))).size()));
        QCOMPARE(sizes.mid(0, 2), (QList<int>{20, 20}));
        QVERIFY(sizes.at(2) > 0 && sizes.at(2) < 20);
        QCOMPARE(sizes.at(3), 0);
        const ServiceResult statistics = QCoro::waitFor(service.getPatientStatistics());
        QCOMPARE(PatientStatistics::fromJson(statistics.data).total, 40 + sizes.at(2));
    }

    void filters() {
        DemoContext ctx;
        PatientService& service = ctx.app().patientService();
        const int all = int(listOf(QCoro::waitFor(service.getPatientList(1, 100))).size());
        const QJsonArray week =
            listOf(QCoro::waitFor(service.getPatientList(1, 100, {}, QStringLiteral("本周"))));
        QVERIFY(!week.isEmpty() && week.size() < all);
        const QJsonArray found =
            listOf(QCoro::waitFor(service.getPatientList(1, 100, QStringLiteral("王秀英"))));
        QCOMPARE(found.size(), 1);
        QCOMPARE(PatientListItem::fromJson(found.first()).gender, QStringLiteral("女"));
    }

    // A patient of the records: the detail has its visits, and every history entry is an order
    // the follow-up can read.
    void historyLeadsToOrders() {
        DemoContext ctx;
        PatientService& service = ctx.app().patientService();
        const PatientListItem first =
            PatientListItem::fromJson(listOf(QCoro::waitFor(service.getPatientList())).first());
        QVERIFY(first.prescriptionCount > 0);
        const PatientDetail detail =
            PatientDetail::fromJson(QCoro::waitFor(service.getPatientDetail(first.id)).data);
        QCOMPARE(detail.name, first.name);
        QVERIFY(detail.statistics && !detail.statistics->firstVisitDisplay.isEmpty());
        const ServiceResult history =
            QCoro::waitFor(service.getPatientPrescriptionHistory(first.id));
        QCOMPARE(history.data.toArray().size(), first.prescriptionCount);
        const PatientHistoryEntry entry = PatientHistoryEntry::fromJson(history.data[0]);
        QVERIFY(!entry.medicines.isEmpty());
        std::optional<bool> found;
        QCoro::waitFor(reorderFound(ctx.app().orderService(), entry.id, found));
        QVERIFY(found.value_or(false));

        QVERIFY(!QCoro::waitFor(service.getPatientDetail(999999)).success);
    }
};

QTEST_GUILESS_MAIN(TestPatientsDemo)
#include "tst_patients_demo.moc"
