#include "prescription/views/confirm_sheet.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;

class TestConfirmSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::apply(*qApp); }

    // The shown amounts carry the doctor's coefficient; a plainly labelled line under the total
    // says what the payment will ask for, and only when it differs.
    void chargedAmountStandsUnderTheTotal_data() {
        QTest::addColumn<std::optional<double>>("charged");
        QTest::addColumn<QStringList>("lastRows");
        QTest::newRow("coefficient shown")
            << std::optional<double>(152)
            << QStringList{u"合计=¥177.00"_s, u"实际支付金额=¥152.00"_s};
        QTest::newRow("as charged")
            << std::optional<double>() << QStringList{u"配送费用=¥12.00"_s, u"合计=¥177.00"_s};
    }
    void chargedAmountStandsUnderTheTotal() {
        QFETCH(std::optional<double>, charged);
        QFETCH(QStringList, lastRows);
        QWidget host;
        host.resize(900, 700);
        host.show();
        ConfirmSheet sheet(&host);
        SheetFigures figures;
        figures.patientName = u"林晓"_s;
        figures.herbCount = 2;
        figures.doses = 7;
        figures.medicineFee = 125;
        figures.processingFee = 28;
        figures.packagingName = u"精品礼盒"_s;
        figures.packagingFee = 12;
        figures.shippingFee = 12;
        figures.total = 177;
        figures.chargedTotal = charged;
        figures.confirmText = u"确认并支付"_s;
        sheet.fill(figures);
        const QStringList rows = sheet.rows();
        QCOMPARE(rows.mid(rows.size() - 2), lastRows);
        QVERIFY(rows.contains(u"药材数量=2味"_s));
    }

    // A long prescription scrolls; the total stays beside the confirm button, and every herb
    // shows its dosage to the thousandth and its note.
    void totalStaysInViewWithALongPrescription() {
        QWidget host;
        host.resize(900, 600);
        host.show();
        ConfirmSheet sheet(&host);
        SheetFigures figures;
        figures.patientName = u"林晓"_s;
        figures.doses = 7;
        figures.dosageForm = u"膏方"_s;
        for (int i = 0; i < 30; ++i) {
            MedicineItem herb;
            herb.id = i + 1;
            herb.name = u"药材%1"_s.arg(i);
            herb.dosage = i == 0 ? 0.015 : 10;
            if (i == 0)
                herb.note = u"先煎"_s;
            figures.herbs.append(herb);
        }
        figures.herbCount = figures.herbs.size();
        figures.total = 177;
        figures.confirmText = u"确认并支付"_s;
        sheet.fill(figures);
        sheet.open();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(sheet.footerTotal()->isVisible());
        QCOMPARE(sheet.footerTotal()->text(), u"¥177.00"_s);
        const QRect shown(sheet.footerTotal()->mapTo(&host, QPoint(0, 0)),
                          sheet.footerTotal()->size());
        QVERIFY(host.rect().contains(shown));
        QVERIFY(sheet.rows().contains(u"药材0=0.015g  先煎"_s));
        QVERIFY(sheet.rows().contains(u"剂型=膏方"_s));
    }
};

QTEST_MAIN(TestConfirmSheet)
#include "tst_confirm_sheet.moc"
