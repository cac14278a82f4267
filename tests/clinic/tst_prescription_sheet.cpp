#include "clinic/order_detail.h"
#include "clinic/order_status.h"
#include "clinic/prescription_sheet.h"
#include "clinic/sheet_document.h"
#include "clinic/sheet_layout.h"
#include "core/clock.h"
#include "prescription/dosage_form_catalogue.h"
#include "support/test_context.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

const ManualClock testClock;

OrderDetail orderFrom(const QString& text) {
    return OrderDetail::fromJson(QJsonDocument::fromJson(text.toUtf8()).object(), testClock);
}

OrderDetail herbOrder(int herbs) {
    QJsonArray items;
    for (int i = 0; i < herbs; ++i)
        items.append(QJsonObject{{u"herb_name"_s, u"药材%1号"_s.arg(i + 1)},
                                 {u"quantity"_s, 9 + i % 4 * 3},
                                 {u"sort_order"_s, herbs - i}});
    QJsonObject order{{u"prescription_no"_s, u"RX20250101001"_s},
                      {u"patient_name"_s, u"王秀英"_s},
                      {u"patient_gender"_s, u"2"_s},
                      {u"patient_age"_s, 52},
                      {u"patient_phone"_s, u"13903711201"_s},
                      {u"dosage_form"_s, u"汤剂"_s},
                      {u"doses"_s, 7},
                      {u"package_count"_s, 14},
                      {u"package_amount"_s, 200},
                      {u"decoction_method"_s, u"水煎服"_s},
                      {u"usage_frequency"_s, u"每日两次"_s},
                      {u"pharmacy_name"_s, u"禾川中医药房"_s},
                      {u"symptoms"_s, u"乏力，面色萎黄，心悸失眠"_s},
                      {u"syndrome"_s, u"气血两虚证"_s},
                      {u"receiver_province"_s, u"河南省"_s},
                      {u"receiver_city"_s, u"郑州市"_s},
                      {u"detailed_address"_s, u"花园路 20 号"_s},
                      {u"medical_advice"_s, u"忌生冷油腻\n畅情志"_s},
                      {u"doctor_name"_s, u"李明华"_s},
                      {u"items"_s, items}};
    return OrderDetail::fromJson(order, testClock);
}

FakeTransport::Reply bytesReply(int status, const QByteArray& body) {
    FakeTransport::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<const SheetBlock*> blocksNamed(const SheetLayout& layout, const QString& name) {
    QList<const SheetBlock*> found;
    for (const SheetBlock& block : layout.blocks())
        if (block.name == name)
            found.append(&block);
    return found;
}

} // namespace

class TestPrescriptionSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentTitle_data() {
        QTest::addColumn<QString>("prescriptionNo");
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<QString>("title");
        QTest::newRow("slash and colon") << "RX/2025:01"
                                         << ""
                                         << "处方单_RX_2025_01";
        QTest::newRow("every refused character") << "a\\b*c?d\"e<f>g|h"
                                                 << ""
                                                 << "处方单_a_b_c_d_e_f_g_h";
        QTest::newRow("order number without prescription number") << " "
                                                                  << "O-7"
                                                                  << "处方单_O-7";
    }
    void documentTitle() {
        QFETCH(QString, prescriptionNo);
        QFETCH(QString, orderNo);
        QFETCH(QString, title);
        OrderDetail order;
        order.prescriptionNo = prescriptionNo;
        order.orderNo = orderNo;
        QCOMPARE(sheetDocumentTitle(order), title);
    }

    void processing_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("processing");
        QTest::newRow("decocted decoction")
            << R"({"is_daijian": true, "dosage_form": "汤剂", "doses": 7, "package_count": 14})"
            << "加工"
            << "处方笺（饮片）"
            << "煎药，1剂煎2袋，共14袋";
        QTest::newRow("not decocted")
            << R"({"is_daijian": false, "dosage_form": "汤剂", "doses": 7, "package_count": 14})"
            << "自煎"
            << "处方笺（饮片）"
            << "自煎";
        QTest::newRow("paste without bags")
            << R"({"is_daijian": true, "dosage_form": "膏方", "doses": 7})"
            << "加工"
            << "处方笺（膏方）"
            << "膏方";
        QTest::newRow("no form, bags without doses")
            << R"({"is_daijian": true, "dosage_form": "", "doses": 0, "package_count": 6})"
            << "加工"
            << "处方笺（饮片）"
            << "代煎，共6袋";
    }
    void processing() {
        QFETCH(QString, order);
        QFETCH(QString, badge);
        QFETCH(QString, subtitle);
        QFETCH(QString, processing);
        const SheetContent sheet = buildSheetContent(orderFrom(order), QDate(2025, 1, 2));
        QCOMPARE(sheet.badge, badge);
        QCOMPARE(sheet.subtitle, subtitle);
        QCOMPARE(sheet.processing, processing);
    }

    void medicineLine_data() {
        QTest::addColumn<int>("doses");
        QTest::addColumn<QString>("line");
        QTest::newRow("seven doses") << 7 << "黄芪  9g / 63g";
        QTest::newRow("no doses") << 0 << "黄芪  9g";
    }
    void medicineLine() {
        QFETCH(int, doses);
        QFETCH(QString, line);
        OrderItem item;
        item.medicineName = u" 黄芪 "_s;
        item.dosage = 9;
        item.unit = u"g"_s;
        QCOMPARE(sheetMedicineLine(item, doses), line);
    }

    void derivedLines() {
        const SheetContent sheet = buildSheetContent(herbOrder(3), QDate(2025, 1, 2));
        QCOMPARE(sheet.patientLine, u"王秀英  女  52岁"_s);
        QCOMPARE(sheet.usage, u"共7剂，水煎服，每日两次，每次200ml"_s);
        QCOMPARE(sheet.advice, u"医嘱：忌生冷油腻\n畅情志"_s);
        QCOMPARE(sheet.wideRows.first().value, u"河南省郑州市花园路 20 号"_s);
        QCOMPARE(sheet.printDate, u"2025-01-02"_s);
        // In prescribing order: the sort order runs the other way round here.
        QCOMPARE(sheet.medicines.first(), u"药材3号  15g / 105g"_s);
        QStringList labels;
        for (const SheetField& field : sheet.meta)
            labels.append(field.label);
        QCOMPARE(labels, (QStringList{u"手机号"_s, u"剂型"_s, u"付数"_s, u"包装数量"_s, u"包装量"_s,
                                      u"服用方式"_s, u"服用次数"_s, u"药房"_s}));
    }

    // The catalogue's keys are the program's own words: the sheet prints the form's name, and
    // a form the catalogue does not know as the order sends it.
    void formKeyIsNeverPrinted_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("processing");
        QTest::newRow("decoction key") << "decoction"
                                       << "汤剂"
                                       << "处方笺（饮片）"
                                       << "煎药";
        QTest::newRow("pill key") << " pill-concentrated "
                                  << "制丸(浓缩丸)"
                                  << "处方笺（制丸(浓缩丸)）"
                                  << "制丸(浓缩丸)";
        QTest::newRow("paste key") << "paste"
                                   << "膏方"
                                   << "处方笺（膏方）"
                                   << "膏方";
        QTest::newRow("name as sent") << "膏方"
                                      << "膏方"
                                      << "处方笺（膏方）"
                                      << "膏方";
        QTest::newRow("unknown key as sent") << "granules"
                                             << "granules"
                                             << "处方笺（granules）"
                                             << "granules";
    }
    void formKeyIsNeverPrinted() {
        QFETCH(QString, form);
        QFETCH(QString, shown);
        QFETCH(QString, subtitle);
        QFETCH(QString, processing);
        const OrderDetail order = OrderDetail::fromJson(
            QJsonObject{{u"dosage_form"_s, form}, {u"is_daijian"_s, true}}, testClock);
        const SheetContent sheet = buildSheetContent(order, QDate(2025, 1, 2));
        QCOMPARE(dosageFormName(form).trimmed(), shown);
        QCOMPARE(sheet.meta.first().label, u"剂型"_s);
        QCOMPARE(sheet.meta.first().value, shown);
        QCOMPARE(sheet.subtitle, subtitle);
        QCOMPARE(sheet.processing, processing);
        QCOMPARE(isPillDosageForm(form), shown.contains(u'丸'));
    }

    // What the dispensing check counts against: the herbs and their weight per 付 and in all,
    // what the two figures of a line mean, and each herb's decoction note beside it.
    void dispensingCheck_data() {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("doses");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("legend");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("grams with doses")
            << R"([{"herb_name": "附子", "quantity": 9, "note": " 先煎 "},
                   {"herb_name": "川芎", "quantity": 12, "note": ""}])"
            << 9 << "共2味，每付21g，9付共189g"
            << "每付 / 共计"
            << "附子  9g / 81g（先煎）";
        QTest::newRow("no doses") << R"([{"herb_name": "川芎", "quantity": 12}])" << 0
                                  << "共1味，每付12g"
                                  << ""
                                  << "川芎  12g";
        QTest::newRow("other units give no weight")
            << R"([{"herb_name": "大枣", "quantity": 3, "unit": "枚"},
                   {"herb_name": "川芎", "quantity": 12}])"
            << 7 << "共2味"
            << "每付 / 共计"
            << "大枣  3枚 / 21枚";
        QTest::newRow("no herbs") << "[]" << 7 << ""
                                  << ""
                                  << "";
    }
    void dispensingCheck() {
        QFETCH(QString, items);
        QFETCH(int, doses);
        QFETCH(QString, summary);
        QFETCH(QString, legend);
        QFETCH(QString, firstLine);
        const OrderDetail order = OrderDetail::fromJson(
            QJsonObject{{u"doses"_s, doses},
                        {u"items"_s, QJsonDocument::fromJson(items.toUtf8()).array()}},
            testClock);
        const SheetContent sheet = buildSheetContent(order, QDate(2025, 1, 2));
        QCOMPARE(sheet.medicineSummary, summary);
        QCOMPARE(sheet.medicineLegend, legend);
        QCOMPARE(sheet.medicines.value(0), firstLine);
        QCOMPARE(sheet.checkLabels, (QStringList{u"审核"_s, u"调配"_s, u"核对"_s, u"发药"_s}));
        // Drawn on the "Rp." line and under the doctor's signature, the sheet keeps its pages.
        const SheetLayout layout(sheet, SheetPaper::A5);
        QCOMPARE(layout.pages().size(), 1);
        const SheetBlock* rp = blocksNamed(layout, u"rp"_s).value(0);
        QVERIFY(rp);
        QCOMPARE(rp->items.size(), summary.isEmpty() && legend.isEmpty() ? 1 : 2);
        const SheetBlock* footer = blocksNamed(layout, u"footer"_s).value(0);
        QVERIFY(footer);
        QCOMPARE(
            std::count_if(footer->items.cbegin(), footer->items.cend(),
                          [](const SheetItem& item) { return item.kind == SheetItem::Kind::Rule; }),
            4);
    }

    void doctorText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasSignature");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "李明华" << false << "医师：李明华";
        QTest::newRow("signature only") << " " << true << "医师：";
        QTest::newRow("neither") << "" << false << "";
    }
    void doctorText() {
        QFETCH(QString, name);
        QFETCH(bool, hasSignature);
        QFETCH(QString, text);
        OrderDetail order;
        order.doctorName = name;
        QCOMPARE(sheetDoctorText(order, hasSignature), text);
    }

    void signatureSources() {
        TestContext ctx;
        const QString host = ctx.app().settings().apiHost;
        ctx.transport().on("GET", u"/uploads/sig.png"_s, bytesReply(200, pngBytes()));
        const QImage fetched =
            QCoro::waitFor(loadSheetSignature(ctx.app().requests(), u"uploads\\sig.png"_s, host));
        QCOMPARE(fetched.size(), QSize(40, 20));
        const HttpRequest* sent = ctx.transport().last("GET", u"/uploads/sig.png"_s);
        QVERIFY(sent);
        QVERIFY(sent->url.startsWith(host + u"/uploads/sig.png"_s));

        const QString encoded = QString::fromLatin1(pngBytes().toBase64());
        QVERIFY(!QCoro::waitFor(loadSheetSignature(ctx.app().requests(),
                                                   u"data:image/png;base64,"_s + encoded, host))
                     .isNull());
        QVERIFY(QCoro::waitFor(
                    loadSheetSignature(ctx.app().requests(), u"data:image/png,"_s + encoded, host))
                    .isNull());
        ctx.transport().on("GET", u"/missing.png"_s, bytesReply(404, {}));
        QVERIFY(QCoro::waitFor(loadSheetSignature(ctx.app().requests(), u"/missing.png"_s, host))
                    .isNull());
    }

    // A5 has two columns of medicines and meta fields, A4 three.
    void columns_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("columns");
        QTest::newRow("A4") << int(SheetPaper::A4) << 3;
        QTest::newRow("A5") << int(SheetPaper::A5) << 2;
    }
    void columns() {
        QFETCH(int, paper);
        QFETCH(int, columns);
        const SheetLayout layout(buildSheetContent(herbOrder(7), QDate(2025, 1, 2)),
                                 SheetPaper(paper));
        const QList<const SheetBlock*> medicines = blocksNamed(layout, u"medicines"_s);
        QCOMPARE(medicines.size(), (7 + columns - 1) / columns);
        QCOMPARE(medicines.first()->items.size(), columns);
        QCOMPARE(blocksNamed(layout, u"meta"_s).first()->items.size(), 2 * columns);
    }

    // Thirty herbs: every block stands whole on a page.
    void thirtyHerbsFit_data() { columns_data(); }
    void thirtyHerbsFit() {
        QFETCH(int, paper);
        const SheetLayout layout(buildSheetContent(herbOrder(30), QDate(2025, 1, 2)),
                                 SheetPaper(paper));
        int placed = 0;
        for (const SheetPage& page : layout.pages()) {
            for (const SheetPlacement& placement : page) {
                const SheetBlock& block = layout.blocks().at(placement.block);
                QVERIFY2(placement.top + block.height <= layout.contentHeight() + 1e-6,
                         qPrintable(block.name));
                ++placed;
            }
        }
        QCOMPARE(placed, layout.blocks().size());
        if (SheetPaper(paper) == SheetPaper::A4)
            QCOMPARE(layout.pages().size(), 1);
    }

    void pagination_data() {
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<bool>>("keep");
        QTest::addColumn<QList<int>>("pageOf");
        QTest::newRow("fits") << QList<double>{30, 30, 30} << QList<bool>{false, false, false}
                              << QList<int>{0, 0, 0};
        QTest::newRow("next page when full")
            << QList<double>{40, 40, 40} << QList<bool>{false, false, false} << QList<int>{0, 0, 1};
        QTest::newRow("kept with the next one")
            << QList<double>{60, 20, 30} << QList<bool>{false, true, false} << QList<int>{0, 1, 1};
        QTest::newRow("taller than a page stands alone")
            << QList<double>{20, 150, 20} << QList<bool>{false, false, false}
            << QList<int>{0, 1, 2};
    }
    void pagination() {
        QFETCH(QList<double>, heights);
        QFETCH(QList<bool>, keep);
        QFETCH(QList<int>, pageOf);
        QList<SheetBlock> blocks;
        for (qsizetype i = 0; i < heights.size(); ++i)
            blocks.append({u"b"_s, 5, heights.at(i), keep.at(i), {}});
        const QList<SheetPage> pages = paginateSheet(blocks, 100);
        QList<int> found(heights.size(), -1);
        for (qsizetype p = 0; p < pages.size(); ++p)
            for (const SheetPlacement& placement : pages.at(p))
                found[placement.block] = int(p);
        QCOMPARE(found, pageOf);
    }

    void pdfHasPagesOfThePaper_data() { columns_data(); }
    void pdfHasPagesOfThePaper() {
        QFETCH(int, paper);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sheet.pdf"_s);
        const SheetLayout layout(buildSheetContent(herbOrder(12), QDate(2025, 1, 2)),
                                 SheetPaper(paper));
        QVERIFY(writeSheetPdf(path, layout, u"处方单_RX"_s));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("/Title"));
        // One page of the paper's own size.
        const QImage page = renderSheetPage(layout, 0, 72);
        const PaperProfile& profile = paperProfile(SheetPaper(paper));
        QCOMPARE(page.size(),
                 QSize(qRound(profile.widthMm * 72 / 25.4), qRound(profile.heightMm * 72 / 25.4)));
        QCOMPARE(layout.pages().size(), 1);
    }
};

QTEST_MAIN(TestPrescriptionSheet)
#include "tst_prescription_sheet.moc"
