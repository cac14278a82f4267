#include "clinic/order_detail.h"
#include "clinic/prescription_sheet.h"
#include "clinic/sheet_fonts.h"
#include "clinic/sheet_layout.h"
#include "core/clock.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

// Characters that CJK fonts draw with the same glyph as a Kangxi radical: 方 心 女 手 用 日 水 工.
OrderDetail sheetOrder() {
    const QJsonObject order{
        {u"prescription_no"_s, u"RX20250101001"_s},
        {u"patient_name"_s, u"方心怡"_s},
        {u"patient_gender"_s, u"2"_s},
        {u"patient_age"_s, 36},
        {u"patient_phone"_s, u"13903711201"_s},
        {u"dosage_form"_s, u"汤剂"_s},
        {u"doses"_s, 9},
        {u"decoction_method"_s, u"水煎服，日一剂"_s},
        {u"usage_frequency"_s, u"每日两次"_s},
        {u"pharmacy_name"_s, u"禾川中医药房"_s},
        {u"symptoms"_s, u"手足不温，心悸，工作劳累后加重"_s},
        {u"syndrome"_s, u"心脾两虚证"_s},
        {u"doctor_name"_s, u"李明华"_s},
        {u"items"_s,
         QJsonArray{QJsonObject{{u"herb_name"_s, u"当归"_s}, {u"quantity"_s, 10}},
                    QJsonObject{{u"herb_name"_s, u"川芎"_s}, {u"quantity"_s, 12}},
                    QJsonObject{
                        {u"herb_name"_s, u"附子"_s}, {u"quantity"_s, 9}, {u"note"_s, u"先煎"_s}}}}};
    static const ManualClock clock;
    return OrderDetail::fromJson(order, clock);
}

QString radicalsIn(const QString& text) {
    QString found;
    for (const QChar c : text)
        if ((c.unicode() >= 0x2E80 && c.unicode() <= 0x2EFF) ||
            (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FD5))
            found += c;
    return found;
}

} // namespace

class TestSheetPdfText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text layer of the exported file, as a PDF reader searches and copies it.
    void pdfTextNamesTheCharacters_data() {
        QTest::addColumn<int>("paper");
        QTest::newRow("A4") << int(SheetPaper::A4);
        QTest::newRow("A5") << int(SheetPaper::A5);
    }
    void pdfTextNamesTheCharacters() {
        QFETCH(int, paper);
        const QString reader = QStandardPaths::findExecutable(u"pdftotext"_s);
        QVERIFY2(!reader.isEmpty(), "pdftotext (poppler-utils) is needed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sheet.pdf"_s);
        const SheetLayout layout(buildSheetContent(sheetOrder(), QDate(2025, 1, 2)),
                                 SheetPaper(paper));
        QVERIFY(writeSheetPdf(path, layout, u"处方单_RX20250101001"_s));

        QProcess process;
        process.start(reader, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Every figure drawn is in the text: the number with its digits, the totals, the dates.
        for (const QString& expected :
             {u"处方笺"_s, u"服用方式"_s, u"女"_s, u"方心怡"_s, u"水煎服，日一剂"_s,
              u"RX20250101001"_s, u"108g"_s, u"90g"_s, u"13903711201"_s, u"36岁"_s, u"2025-01-02"_s,
              u"先煎"_s, u"共3味，每付31g，9付共279g"_s, u"每付 / 共计"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_s + text));
        QCOMPARE(radicalsIn(text), QString());
    }

    // The print faces are some 30 MB of outlines: registered while a sheet needs them, shared by
    // the sheets alive, and taken out again with the last one.
    void printFontsAreHeldOnlyWhileASheetIs() {
        QString family;
        {
            const SheetLayout a4(buildSheetContent(sheetOrder(), QDate(2025, 1, 2)),
                                 SheetPaper::A4);
            family = holdPrintFonts()->family();
            QVERIFY2(!family.isEmpty(), "the build makes the print fonts");
            QVERIFY(QFontDatabase::families().contains(family));
            {
                const SheetLayout a5(buildSheetContent(sheetOrder(), QDate(2025, 1, 2)),
                                     SheetPaper::A5);
                QCOMPARE(holdPrintFonts()->family(), family);
            }
            QVERIFY(QFontDatabase::families().contains(family));
        }
        QVERIFY(!QFontDatabase::families().contains(family));
    }
};

QTEST_MAIN(TestSheetPdfText)
#include "tst_sheet_pdf_text.moc"
