#include "core/coerce.h"
#include "mall/mall_records.h"
#include "prescription/delivery_packaging.h"
#include "prescription/patient_form.h"
#include "prescription/signature_history.h"
#include "prescription/template_records.h"

#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::function<QString(double)>)

// Numbers from the service far outside what a 64-bit integer holds: every reader turns them into
// "none" or a bounded figure, never into an undefined conversion (the test build checks these).
class TestHostileNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readers_data() {
        using Reader = std::function<QString(double)>;
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("answer"); // for the number, and "7" for 7.9

        const auto rows = [](const char* name, const Reader& reader) {
            QTest::addRow("%s, 1e300", name) << reader << 1e300 << u"none"_s;
            QTest::addRow("%s, -9.3e18", name) << reader << -9.3e18 << u"none"_s;
            QTest::addRow("%s, 7.9", name) << reader << 7.9 << u"7"_s;
        };
        const auto orNone = [](const std::optional<qint64>& value) {
            return value ? QString::number(*value) : u"none"_s;
        };
        rows("whole part", [orNone](double n) { return orNone(toWholeOrNull(QJsonValue(n))); });
        rows("whole part of text",
             [orNone](double n) { return orNone(toWholeOrNull(QString::number(n, 'g', 17))); });
        rows("mall points", [](double n) {
            const qint64 points =
                MallSummary::fromJson({{u"point_summary"_s, QJsonObject{{u"current_points"_s, n}}}})
                    .currentPoints();
            return points == 0 ? u"none"_s : QString::number(points);
        });
        rows("stored signature id", [](double n) {
            const auto entries = storedSignatures({{{u"id"_s, n}, {u"image_url"_s, u"a.png"_s}}});
            return entries.isEmpty() ? u"none"_s : QString::number(entries.first().id);
        });
        rows("packaging id", [](double n) {
            const qint64 id = DeliveryPackaging::fromJson(QJsonObject{{u"id"_s, n}}).id;
            return id == 0 ? u"none"_s : QString::number(id);
        });
        rows("template category", [orNone](double n) {
            return orNone(
                PrescriptionTemplate::fromJson(QJsonObject{{u"category_id"_s, n}}).categoryId);
        });
        rows("patient age", [](double n) {
            PatientInfo patient;
            patient.age = n;
            const QString age = PatientFields::fromPatient(patient).age;
            return age.isEmpty() ? u"none"_s : age;
        });
    }
    void readers() {
        QFETCH(std::function<QString(double)>, reader);
        QFETCH(double, number);
        QFETCH(QString, answer);
        QCOMPARE(reader(number), answer);
    }

    // A price or a points figure no total can hold shows no figure rather than a wrong one.
    void mallTotals_data() {
        QTest::addColumn<double>("cash");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("cashText");
        QTest::addColumn<QString>("pointsText");
        QTest::newRow("ordinary") << 19.9 << qint64(300) << 3 << u"合计 ¥59.70"_s
                                  << u"合计 900 积分"_s;
        QTest::newRow("beyond any total") << 1e300 << std::numeric_limits<qint64>::max() / 2 << 3
                                          << u"合计 ¥—"_s << u"合计 — 积分"_s;
    }
    void mallTotals() {
        QFETCH(double, cash);
        QFETCH(qint64, points);
        QFETCH(int, quantity);
        MallProduct product;
        product.cashPrice = cash;
        product.pointsPrice = points;
        QTEST(mallTotalText(product, MallPaymentMode::Cash, quantity), "cashText");
        QTEST(mallTotalText(product, MallPaymentMode::Points, quantity), "pointsText");
    }
};

QTEST_GUILESS_MAIN(TestHostileNumbers)
#include "tst_hostile_numbers.moc"
