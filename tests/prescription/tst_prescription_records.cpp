#include "prescription/delivery_packaging.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/medicine_item.h"
#include "prescription/patient_info.h"
#include "prescription/prescription_records.h"
#include "prescription/usage_lines.h"
#include "prescription/usage_vocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace hc;

namespace {

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

MedicineItem line(qint64 id, const QString& name, double dosage,
                  std::optional<QString> note = std::nullopt) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.dosage = dosage;
    item.note = std::move(note);
    return item;
}

} // namespace

class TestPrescriptionRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void medicineItemFirstPresentMember() {
        const MedicineItem item = MedicineItem::fromJson(object(R"({
            "medicine_id": null, "herb_id": "12", "id": 99,
            "herb_name": "黄芪", "name": "ignored",
            "effects": "补气", "unit_price": "0.32", "category": "饮片",
            "quantity": 15, "pharmacy_name": "松岭", "pharmacy_id": 3, "note": "  先煎 "
        })"));
        QCOMPARE(item.id, qint64(12));
        QCOMPARE(item.name, QStringLiteral("黄芪"));
        QCOMPARE(item.description, QStringLiteral("补气"));
        QCOMPARE(item.price, 0.32);
        QCOMPARE(item.unit, QStringLiteral("g"));
        QCOMPARE(item.dosage, 15.0);
        QCOMPARE(item.pharmacyId, qint64(3));
        QCOMPARE(item.note, std::optional<QString>(QStringLiteral("先煎")));

        QCOMPARE(MedicineItem::fromJson(object(R"({"note": "   "})")).note, std::nullopt);
        QCOMPARE(MedicineItem::fromJson(object(R"({"note": 5})")).note, std::nullopt);
    }

    void mergeLines() {
        const QList<MedicineItem> merged = mergeMedicineItems({
            line(12, QStringLiteral("黄芪"), 6, QStringLiteral("先煎")),
            line(0, QStringLiteral("12"), 4), // a name that looks like an id stays apart
            line(0, QStringLiteral(" 白术 "), 3, QStringLiteral("后下")),
            line(12, QStringLiteral("黄芪"), 3, QStringLiteral("先煎")),
            line(0, QString(), 1),
            line(0, QStringLiteral("白术"), 2, QStringLiteral("包煎")),
            line(0, QString(), 1),
        });
        QCOMPARE(merged.size(), 5);
        QCOMPARE(merged[0].id, qint64(12));
        QCOMPARE(merged[0].dosage, 9.0);
        QCOMPARE(merged[0].note, std::optional<QString>(QStringLiteral("先煎")));
        QCOMPARE(merged[1].name, QStringLiteral("12"));
        QCOMPARE(merged[1].dosage, 4.0);
        QCOMPARE(merged[2].dosage, 5.0);
        QCOMPARE(merged[2].note, std::optional<QString>(QStringLiteral("后下；包煎")));
        QCOMPARE(merged[3].dosage, 1.0);
        QCOMPARE(merged[4].dosage, 1.0);
    }

    void mergeKeepsFirstUsefulValues() {
        MedicineItem first = line(5, QStringLiteral("当归"), 6);
        first.unit.clear();
        MedicineItem second = line(5, QStringLiteral("当归（酒）"), 3);
        second.price = 0.8;
        second.unit = QStringLiteral("g");
        second.category = QStringLiteral("饮片");
        second.pharmacyId = 2;
        const MedicineItem merged = mergeMedicineItems({first, second}).constFirst();
        QCOMPARE(merged.name, QStringLiteral("当归"));
        QCOMPARE(merged.price, 0.8);
        QCOMPARE(merged.unit, QStringLiteral("g"));
        QCOMPARE(merged.category, QStringLiteral("饮片"));
        QCOMPARE(merged.pharmacyId, qint64(2));
    }

    void parseUsage_data() {
        QTest::addColumn<QString>("advice");
        QTest::addColumn<std::optional<QString>>("method");
        QTest::addColumn<std::optional<QString>>("frequency");
        const std::optional<QString> none;
        QTest::newRow("full-width colons") << QStringLiteral("服用方式：内服\n服用次数：1天2次")
                                           << std::optional<QString>(QStringLiteral("内服"))
                                           << std::optional<QString>(QStringLiteral("1天2次"));
        QTest::newRow("ascii colon, blanks, CRLF")
            << QStringLiteral("忌生冷\r\n  服用方式 : 外用 \r\n服用次数:1天3次\r\n")
            << std::optional<QString>(QStringLiteral("外用"))
            << std::optional<QString>(QStringLiteral("1天3次"));
        QTest::newRow("blank remainder skipped")
            << QStringLiteral("服用方式：  \n服用方式：熏洗")
            << std::optional<QString>(QStringLiteral("熏洗")) << none;
        QTest::newRow("nothing") << QStringLiteral("多饮水") << none << none;
    }
    void parseUsage() {
        QFETCH(QString, advice);
        QFETCH(std::optional<QString>, method);
        QFETCH(std::optional<QString>, frequency);
        const UsageLines lines = parseUsageLines(advice);
        QCOMPARE(lines.decoctionMethod, method);
        QCOMPARE(lines.usageFrequency, frequency);
    }

    void rewriteUsage() {
        const QString advice = QStringLiteral(
            "服用方式：内服\r\n\r\n服用次数：1天2次\n服用方法： 饭后温服\n  \n忌辛辣");
        QCOMPARE(stripUsageLines(advice), QStringLiteral("饭后温服\n  \n忌辛辣"));
        QCOMPARE(withUsageLines(advice, QStringLiteral("外用"), QString()),
                 QStringLiteral("服用方式：外用\n服用次数：1天2次\n服用方法： 饭后温服\n忌辛辣"));
        QCOMPARE(withUsageLines(QStringLiteral("服用方式:内服\n忌辛辣"), QStringLiteral(" 熏洗 "),
                                QStringLiteral("1天1次")),
                 QStringLiteral("服用方式：熏洗\n服用次数：1天1次\n忌辛辣"));
        QCOMPARE(withUsageLines(QString(), QString(), QString()), QString());
    }

    void herbNotes() {
        const QList<MedicineItem> items{
            line(1, QStringLiteral("附子"), 6, QStringLiteral(" 先煎 ")),
            line(2, QStringLiteral("薄荷"), 3, QStringLiteral("后下")),
            line(3, QStringLiteral("甘草"), 3),
            line(4, QStringLiteral("附子"), 3, QStringLiteral("先煎"))};
        QCOMPARE(appendHerbNotes(QStringLiteral("  忌生冷\r\n薄荷：后下 "), items),
                 QStringLiteral("忌生冷\r\n薄荷：后下\n附子：先煎"));
        QCOMPARE(appendHerbNotes(QStringLiteral("  "), items),
                 QStringLiteral("附子：先煎\n薄荷：后下"));
    }

    void packaging() {
        const DeliveryPackaging read = DeliveryPackaging::fromJson(
            object(R"({"id": 3.7, "name": "精品礼盒", "fee": 12, "version": "2"})"));
        QCOMPARE(read.id, qint64(3));
        QCOMPARE(read.version, qint64(0)); // a numeric text is no number here
        QCOMPARE(read.fee, 12.0);
        const DeliveryPackaging unnamed = DeliveryPackaging::fromJson(object(R"({"fee": "x"})"));
        QCOMPARE(unnamed.name, QStringLiteral("公司包装"));
        QCOMPARE(unnamed.fee, 0.0);
        QVERIFY(unnamed.isSameChoice(DeliveryPackaging::defaultPackaging()));
        QVERIFY(
            !read.isSameChoice(DeliveryPackaging::fromJson(object(R"({"id": 3, "version": 1})"))));
        QCOMPARE(packagingFeeText(0), QStringLiteral("免费"));
        QCOMPARE(packagingFeeText(3.5), QStringLiteral("¥3.50/单"));
    }

    void otherRecords() {
        const Pharmacy pharmacy = Pharmacy::fromJson(object(
            R"({"id": "4", "name": "禾川", "description": "二七路", "is_default": "true", "price_coefficient": "x"})"));
        QCOMPARE(pharmacy.id, qint64(4));
        QCOMPARE(pharmacy.address, QStringLiteral("二七路"));
        QVERIFY(!pharmacy.isDefault);
        QVERIFY(pharmacy.authorized);
        QCOMPARE(pharmacy.priceCoefficient, 1.0);
        QVERIFY(!Pharmacy::fromJson(object(R"({"authorized": false})")).authorized);

        const DeliveryAddress address = DeliveryAddress::fromJson(object(
            R"({"receiver_name": "张三", "phone": "13800000000", "province": "河南省", "city": "郑州市",
                "district": "二七区", "detail_address": "大学路1号", "is_default": true})"));
        QCOMPARE(address.receiverName, QStringLiteral("张三"));
        QCOMPARE(address.fullAddressText(), QStringLiteral("河南省郑州市二七区大学路1号"));
        QVERIFY(address.isDefault);

        const DosageForm form = DosageForm::fromJson(object(
            R"({"name": "decoction", "processing_options": [1], "base_processing_fee": "3"})"));
        QVERIFY(form.processingOptions.isEmpty());
        QCOMPARE(form.baseProcessingFee, 3.0);

        const PriceCalculation calc = PriceCalculation::fromJson(object(R"({
            "delivery_packaging_fee": "12", "total_amount": 100.5, "final_amount": null,
            "price_multiplier": "1.2", "items": [{"herb_id": 1, "quantity": 3}],
            "processing_details": [{"Label": "制作费", "value": 3}]})"));
        QCOMPARE(calc.deliveryPackagingFee, 0.0);
        QCOMPARE(calc.totalAmount, 100.5);
        QCOMPARE(calc.finalAmount, std::nullopt);
        QCOMPARE(calc.priceMultiplier, std::optional<double>(1.2));
        QCOMPARE(calc.items.constFirst().dosage, 3.0);
        QCOMPARE(calc.processingDetails.constFirst().label, QStringLiteral("制作费"));
        QCOMPARE(calc.processingDetails.constFirst().value, QStringLiteral("3"));
    }

    void patients_data() {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("display");
        QTest::newRow("女") << QStringLiteral("女") << QStringLiteral("female")
                            << QStringLiteral("女");
        QTest::newRow("Female") << QStringLiteral(" Female ") << QStringLiteral("female")
                                << QStringLiteral("女");
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("male") << QStringLiteral("男");
        QTest::newRow("other") << QStringLiteral(" 未知 ") << QString() << QStringLiteral("未知");
    }
    void patients() {
        QFETCH(QString, gender);
        QFETCH(QString, service);
        QFETCH(QString, display);
        QCOMPARE(genderForService(gender), service);
        QCOMPARE(genderForDisplay(gender), display);
    }

    void patientDefaults() {
        PatientInfo patient;
        patient.caseNumber = QStringLiteral("C-1");
        const PatientInfo filled = withPatientDefaults(patient);
        QCOMPARE(filled.department, std::optional<QString>(QStringLiteral("中医科")));
        QCOMPARE(filled.caseNumber, std::optional<QString>(QStringLiteral("C-1")));
        QCOMPARE(filled.healthCardNo, std::optional<QString>(QString()));
    }

    void catalogue() {
        const QList<DosageFormEntry>& forms = dosageFormCatalogue();
        QCOMPARE(forms.size(), 11);
        QCOMPARE(forms.first().key, QStringLiteral("raw"));
        QCOMPARE(forms.last().name, QStringLiteral("制丸(浓缩大蜜丸)"));

        const DosageFormField volume =
            findDosageForm(QStringLiteral("decoction"))->fields.constFirst();
        QCOMPARE(volume.options.size(), 24);
        QCOMPARE(volume.options.first(), QStringLiteral("50"));
        QCOMPARE(volume.options.last(), QStringLiteral("280"));
        QCOMPARE(volume.unit, QStringLiteral("ml"));

        const auto& powder = findDosageForm(QStringLiteral("powder"))->fields;
        QCOMPARE(powder.constFirst().hint, QStringLiteral("如不需要分装请勿填写"));
        QVERIFY(powder.constFirst().optional);
        const auto& concentrated =
            findDosageForm(QStringLiteral("pill-concentrated-honey"))->fields;
        QCOMPARE(concentrated.size(), 3);
        QCOMPARE(concentrated[0].hint, QStringLiteral("请输入分装克数"));
        QVERIFY(!concentrated[0].optional);
        QCOMPARE(concentrated[1].hint, QStringLiteral("请输入包装袋数"));
        QCOMPARE(concentrated[2].defaultValue, std::optional<QString>(QStringLiteral("不需要")));
        QCOMPARE(findDosageForm(QStringLiteral("paste"))->fields[2].hint,
                 QStringLiteral("请输入袋数或瓶数"));
        QCOMPARE(findDosageForm(QStringLiteral("unknown")), nullptr);
    }

    void formKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("煎剂") << QStringLiteral("煎剂") << QStringLiteral("decoction");
        QTest::newRow("原药材") << QStringLiteral("原药材") << QStringLiteral("raw");
        QTest::newRow("膏剂") << QStringLiteral("膏剂") << QStringLiteral("paste");
        QTest::newRow("pill name")
            << QStringLiteral("制丸(水蜜丸)") << QStringLiteral("pill-honey");
        QTest::newRow("key itself") << QStringLiteral("pill-honey") << QStringLiteral("pill-honey");
        QTest::newRow("unknown") << QStringLiteral("颗粒剂") << QStringLiteral("颗粒剂");
    }
    void formKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(formKeyOf(name), key);
    }

    void vocabulary() {
        QCOMPARE(
            dosageFormKeywords(QStringLiteral("powder")),
            (QStringList{QStringLiteral("制散"), QStringLiteral("散剂"), QStringLiteral("粉")}));
        QCOMPARE(serviceModeLabel(QStringLiteral("raw")), QStringLiteral("汤剂"));
        QCOMPARE(serviceModeLabel(QStringLiteral("granule")), QStringLiteral("颗粒"));
        QCOMPARE(serviceModeLabel(QStringLiteral("decoction")), QStringLiteral("代煎"));
        QCOMPARE(usageMethods().size(), 5);
        QCOMPARE(usageFrequencies().last(), QStringLiteral("1天4次"));
    }

    void choices_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("需要") << QJsonValue(QStringLiteral("需要")) << true;
        QTest::newRow("YES ") << QJsonValue(QStringLiteral("YES ")) << true;
        QTest::newRow("2") << QJsonValue(2) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("text 1") << QJsonValue(QStringLiteral("1")) << true;
        QTest::newRow("不需要") << QJsonValue(QStringLiteral("不需要")) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    void choices() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, truthy);
        QCOMPARE(isTruthyChoice(value), truthy);
        QCOMPARE(choiceFlag(value), truthy ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

QTEST_GUILESS_MAIN(TestPrescriptionRecords)
#include "tst_prescription_records.moc"
