#include "clinic/order_detail.h"
#include "clinic/prescription_sheet.h"
#include "clinic/sheet_layout.h"
#include "clinic/sheet_safety.h"
#include "core/clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTextLayout>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

const ManualClock testClock;

OrderDetail orderOf(const QStringList& herbs, const QString& gender, const QString& form) {
    QJsonArray items;
    for (const QString& written : herbs) {
        const QStringList fields = written.split(u':');
        items.append(QJsonObject{{u"herb_name"_s, fields.at(0)},
                                 {u"quantity"_s, fields.at(1).toDouble()},
                                 {u"unit"_s, u"g"_s}});
    }
    return OrderDetail::fromJson(QJsonObject{{u"prescription_no"_s, u"RX20261214001"_s},
                                             {u"patient_name"_s, u"李敏"_s},
                                             {u"patient_gender"_s, gender},
                                             {u"dosage_form"_s, form},
                                             {u"doses"_s, 7},
                                             {u"items"_s, items}},
                                 testClock);
}

} // namespace

// The printed sheet lists the order's safety findings after the herbs, each marked with its
// severity's word and drawn in its colour, so the marks survive a grey-scale print.
class TestSheetSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesOfTheOrder_data() {
        QTest::addColumn<QStringList>("herbs");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("printed");
        using L = QStringList;
        QTest::newRow("every severity")
            << L{u"甘草:6"_s, u"甘遂:1"_s, u"细辛:5"_s, u"桃仁:9"_s, u"莪术:9"_s} << u"女"_s
            << u"汤剂"_s
            << L{u"【禁忌】甘草与甘遂相反"_s, u"【超量】细辛每剂 5g，超出常用量 1–3g"_s,
                 u"【禁忌】甘遂：孕妇禁用"_s, u"【慎用】桃仁：孕妇慎用"_s,
                 u"【禁忌】莪术：孕妇禁用"_s};
        QTest::newRow("gender unknown") << L{u"桃仁:9"_s} << QString() << u"汤剂"_s
                                        << L{u"【未核对】桃仁：孕妇慎用；患者性别未知，未核对"_s};
        QTest::newRow("膏方 amounts")
            << L{u"细辛:30"_s} << u"男"_s << u"膏方"_s
            << L{u"【未核对】细辛：膏方的用量按全疗程开具，每剂常用量 1–3g 不适用，用量未核对"_s};
        QTest::newRow("nothing to say") << L{u"当归:9"_s} << u"女"_s << u"汤剂"_s << L{};
    }

    void linesOfTheOrder() {
        QFETCH(QStringList, herbs);
        QFETCH(QString, gender);
        QFETCH(QString, form);
        QFETCH(QStringList, printed);
        const OrderDetail order = orderOf(herbs, gender, form);
        const SheetContent content = buildSheetContent(order, QDate(2026, 12, 14));
        QStringList texts;
        for (const SheetSafetyLine& line : content.safety)
            texts.append(line.mark + line.text);
        QCOMPARE(texts, printed);

        const SheetLayout layout(content, SheetPaper::A4);
        QStringList drawn;
        for (const SheetBlock& block : layout.blocks()) {
            if (block.name != u"safety")
                continue;
            const SheetItem& item = block.items.constFirst();
            drawn.append(item.text->text());
            const SheetSafetyLine& line = content.safety.at(drawn.size() - 1);
            QCOMPARE(item.colour, safetyLook(line.severity).ink);
        }
        QCOMPARE(drawn, printed);
    }
};

QTEST_MAIN(TestSheetSafety)
#include "tst_sheet_safety.moc"
