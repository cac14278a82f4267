/*
 * Checks AddressForm's validation, conversion to a record and conversion back from one.
 * firstProblem() reports the first problem in a fixed order: name, phone, region, detail, label.
 * The postal code is never required. toRecord() trims the text fields and sends type 1, not
 * default and no id, even when a default record is being edited. fromRecord() fills the label from
 * the stored address type when the record carries no name.
 */
#include "settings/address_form.h"

#include <QTest>

using namespace hc;

namespace {

// A form that passes every check; the padded strings show that toRecord() trims, and the final
// braced member is value-initialised.
AddressForm complete() {
    return {
        QStringLiteral(" 王医生 "), QStringLiteral(" 0371-6666 "), QStringLiteral("河南省"),
        QStringLiteral("郑州市"),   QStringLiteral("金水区"),      QStringLiteral(" 花园路1号 "),
        QStringLiteral(" 450000 "), QStringLiteral(" 诊所 "),      {}};
}

} // namespace

class TestAddressForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksInOrder_data() {
        // Each named field is emptied or set to blanks, and the expected text is the first problem
        // only, whatever else is missing.
        QTest::addColumn<QStringList>("blanked"); // fields emptied (blanks only) before checking
        QTest::addColumn<QString>("problem");
        QTest::newRow("complete") << QStringList() << QString();
        QTest::newRow("everything missing")
            << QStringList{QStringLiteral("name"),     QStringLiteral("phone"),
                           QStringLiteral("province"), QStringLiteral("city"),
                           QStringLiteral("district"), QStringLiteral("detail"),
                           QStringLiteral("label")}
            << QStringLiteral("请输入收件人姓名");
        // Phone and district are both blank; the phone message must win because the phone is
        // checked before the region.
        QTest::newRow("phone before region")
            << QStringList{QStringLiteral("phone"), QStringLiteral("district")}
            << QStringLiteral("请输入联系电话");
        // District and detail are both blank; the region message wins because the region is
        // checked before the detail.
        QTest::newRow("county missing")
            << QStringList{QStringLiteral("district"), QStringLiteral("detail")}
            << QStringLiteral("请选择完整的省市区信息");
        QTest::newRow("detail before label")
            << QStringList{QStringLiteral("detail"), QStringLiteral("label")}
            << QStringLiteral("请输入详细地址");
        QTest::newRow("label") << QStringList{QStringLiteral("label")}
                               << QStringLiteral("请输入地址名称");
        // A blank postal code leaves no problem at all, so firstProblem() stays empty.
        QTest::newRow("postal code is optional")
            << QStringList{QStringLiteral("postal")} << QString();
    }
    void checksInOrder() {
        QFETCH(QStringList, blanked);
        QFETCH(QString, problem);
        AddressForm form = complete();
        // Two spaces rather than empty text, so the check must treat blank-only input as missing;
        // the region fields are cleared instead.
        const QString blank = QStringLiteral("  ");
        // Any name not matched below falls through to the label field, which is how the "label"
        // rows reach addressName.
        for (const QString& field : blanked) {
            if (field == u"name")
                form.recipientName = blank;
            else if (field == u"phone")
                form.recipientPhone = blank;
            else if (field == u"province")
                form.province.clear();
            else if (field == u"city")
                form.city.clear();
            else if (field == u"district")
                form.district.clear();
            else if (field == u"detail")
                form.detailAddress = blank;
            else if (field == u"postal")
                form.postalCode = blank;
            else
                form.addressName = blank;
        }
        // An empty expected problem means firstProblem() returned nothing, since value_or turns an
        // empty optional into empty text.
        QCOMPARE(form.firstProblem().value_or(QString()), problem);
    }

    void sendsTrimmedTypeOneNotDefault() {
        const Address sent = complete().toRecord();
        QCOMPARE(sent.recipient_name, QStringLiteral("王医生"));
        QCOMPARE(sent.recipient_phone, QStringLiteral("0371-6666")); // no pattern test here
        QCOMPARE(sent.detail_address, QStringLiteral("花园路1号"));
        QCOMPARE(sent.postal_code, QStringLiteral("450000"));
        QCOMPARE(sent.address_name, QStringLiteral("诊所"));
        QCOMPARE(sent.address_type, 1);
        QCOMPARE(sent.is_default, false);
        // The JSON from a new form has no id key at all, not even a zero one.
        QVERIFY(!sent.toJson().contains(u"id"));
    }

    void anEditStartsWithTheCardsLabel() {
        Address stored;
        stored.id = 7;
        stored.address_type = 3;
        stored.is_default = true;
        stored.recipient_name = QStringLiteral("李");
        const AddressForm form = AddressForm::fromRecord(stored);
        // The stored record has no label text here, so the form takes the label for type 3 from
        // the stored type.
        QCOMPARE(form.addressName, QStringLiteral("邮寄地址"));
        QCOMPARE(form.recipientName, QStringLiteral("李"));
        // The form never carries the default flag forward, so saving an edit cannot set it.
        QCOMPARE(form.toRecord().is_default, false); // even when editing the default
    }
};

QTEST_GUILESS_MAIN(TestAddressForm)
#include "tst_address_form.moc"
