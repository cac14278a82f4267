#include "prescription/herb_matcher.h"
#include "prescription/herb_matching.h"

#include <QCoroTimer>
#include <QHash>
#include <QTest>

#include <chrono>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

MedicineItem herb(qint64 id, const QString& name, const QString& unit = QStringLiteral("g"),
                  double price = 0.5) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.unit = unit;
    item.price = price;
    return item;
}

// A pharmacy catalogue answering exact searches by key; it notes every lookup and how many were
// under way at once.
class FakeCatalogue final : public HerbCatalogue {
public:
    QHash<QString, QList<MedicineItem>> hits;
    QStringList failingKeys;
    QStringList asked;
    int inFlight = 0;
    int mostInFlight = 0;

    QCoro::Task<Outcome<QList<MedicineItem>>> searchExact(QString key, qint64) override {
        asked.append(key);
        mostInFlight = std::max(mostInFlight, ++inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --inFlight;
        if (failingKeys.contains(key))
            co_return Outcome<QList<MedicineItem>>::fail(
                Failure::general(QStringLiteral("药库查询失败，请重试")));
        co_return Outcome<QList<MedicineItem>>::ok(hits.value(key));
    }
};

RecognizedMedicine recognized(const QString& name, double dosage,
                              const QString& unit = QStringLiteral("g")) {
    RecognizedMedicine item;
    item.name = name;
    item.dosage = dosage;
    item.unit = unit;
    return item;
}

TemplateHerb templateHerb(const QString& name, double dosage,
                          std::optional<qint64> matchedId = std::nullopt) {
    TemplateHerb item;
    item.name = name;
    item.dosage = dosage;
    item.matchedId = matchedId;
    return item;
}

} // namespace

class TestHerbMatching : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameKey_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("bare") << QStringLiteral("黄芪") << QStringLiteral("黄芪");
        QTest::newRow("bracketed remark") << QStringLiteral("白术（炒）") << QStringLiteral("白术");
        QTest::newRow("ascii brackets") << QStringLiteral("甘草(蜜炙)") << QStringLiteral("甘草");
        QTest::newRow("mixed bracket pair")
            << QStringLiteral("当归(酒洗）") << QStringLiteral("当归");
        QTest::newRow("blanks") << QStringLiteral(" 党 参\t") << QStringLiteral("党参");
        QTest::newRow("ideographic blank")
            << QStringLiteral("党\u3000参") << QStringLiteral("党参");
        QTest::newRow("full-width letters")
            << QStringLiteral("ＶＣ片（Ａ）") << QStringLiteral("VC片");
        QTest::newRow("nested") << QStringLiteral("茯苓（白（去皮））") << QStringLiteral("茯苓");
        QTest::newRow("two groups") << QStringLiteral("(生)地黄(鲜)") << QStringLiteral("地黄");
        QTest::newRow("unclosed") << QStringLiteral("黄连（姜") << QString();
        QTest::newRow("stray closing") << QStringLiteral("黄连）") << QString();
        QTest::newRow("nested unbalanced") << QStringLiteral("黄连((姜)") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void nameKey() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(herbNameKey(name), key);
    }

    // Processing words name another product; remarks do not.
    void nameParts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("squareBrackets");
        QTest::addColumn<QString>("bare"); // empty: unusable
        QTest::addColumn<QStringList>("processing");
        QTest::newRow("processing word") << QStringLiteral("草乌（制）") << false
                                         << QStringLiteral("草乌") << QStringList{u"制"_s};
        QTest::newRow("remark") << QStringLiteral("法半夏（打碎）") << false
                                << QStringLiteral("法半夏") << QStringList{};
        QTest::newRow("both, blanks") << QStringLiteral(" (生)地 黄(鲜)") << false
                                      << QStringLiteral("地黄") << QStringList{u"生"_s};
        QTest::newRow("square brackets read") << QStringLiteral("半夏【法】") << true
                                              << QStringLiteral("半夏") << QStringList{u"法"_s};
        QTest::newRow("ascii square brackets read")
            << QStringLiteral("半夏[姜]") << true << QStringLiteral("半夏") << QStringList{u"姜"_s};
        QTest::newRow("square brackets as text") << QStringLiteral("半夏【法】") << false
                                                 << QStringLiteral("半夏【法】") << QStringList{};
        QTest::newRow("unclosed") << QStringLiteral("黄连（姜") << false << QString()
                                  << QStringList{};
        QTest::newRow("nothing outside")
            << QStringLiteral("（制）") << false << QString() << QStringList{};
    }
    void nameParts() {
        QFETCH(QString, name);
        QFETCH(bool, squareBrackets);
        QFETCH(QString, bare);
        QFETCH(QStringList, processing);
        const auto parts = herbNameParts(name, squareBrackets);
        QCOMPARE(parts.has_value(), !bare.isEmpty());
        if (!parts)
            return;
        QCOMPARE(parts->bare, bare);
        QCOMPARE(parts->processing, processing);
    }

    void uniqueMatch_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<MedicineItem>>("candidates");
        QTest::addColumn<std::optional<qint64>>("preferredId");
        QTest::addColumn<qint64>("matchedId"); // 0: no match
        const std::optional<qint64> none;
        QTest::newRow("remark, blanks and full width")
            << QStringLiteral("白术（打碎） ")
            << QList<MedicineItem>{herb(7, QStringLiteral("白术"))} << none << qint64(7);
        QTest::newRow("the very name wins over another processing word")
            << QStringLiteral("白术")
            << QList<MedicineItem>{herb(8, QStringLiteral("白术(炒)")),
                                   herb(7, QStringLiteral("白术"))}
            << none << qint64(7);
        QTest::newRow("the very processed name, either bracket")
            << QStringLiteral("半夏(法)")
            << QList<MedicineItem>{herb(7, QStringLiteral("半夏")),
                                   herb(8, QStringLiteral("半夏（法）"))}
            << none << qint64(8);
        QTest::newRow("processed name not swapped for the raw one")
            << QStringLiteral("草乌（制）") << QList<MedicineItem>{herb(7, QStringLiteral("草乌"))}
            << none << qint64(0);
        QTest::newRow("raw name not swapped for a processed one")
            << QStringLiteral("半夏") << QList<MedicineItem>{herb(8, QStringLiteral("半夏(生)"))}
            << none << qint64(0);
        QTest::newRow("another processing word, remarks aside")
            << QStringLiteral("半夏(姜)(打碎)")
            << QList<MedicineItem>{herb(7, QStringLiteral("半夏(法)")),
                                   herb(8, QStringLiteral("半夏（姜）"))}
            << none << qint64(8);
        QTest::newRow("two ids alike, none preferred")
            << QStringLiteral("白术（打碎）")
            << QList<MedicineItem>{herb(7, QStringLiteral("白术")),
                                   herb(8, QStringLiteral("白术(去芦)"))}
            << none << qint64(0);
        QTest::newRow("two ids alike, one preferred")
            << QStringLiteral("白术（打碎）")
            << QList<MedicineItem>{herb(7, QStringLiteral("白术")),
                                   herb(8, QStringLiteral("白术(去芦)"))}
            << std::optional<qint64>(8) << qint64(8);
        QTest::newRow("preferred id of another processed form")
            << QStringLiteral("白术")
            << QList<MedicineItem>{herb(7, QStringLiteral("白术")),
                                   herb(8, QStringLiteral("白术(炒)"))}
            << std::optional<qint64>(8) << qint64(7);
        QTest::newRow("same id twice") << QStringLiteral("白术")
                                       << QList<MedicineItem>{herb(7, QStringLiteral("白术")),
                                                              herb(7, QStringLiteral("白 术"))}
                                       << none << qint64(7);
        QTest::newRow("unmatched entries ignored")
            << QStringLiteral("白术")
            << QList<MedicineItem>{herb(0, QStringLiteral("白术")), herb(9, QStringLiteral("白术"))}
            << none << qint64(9);
        QTest::newRow("other names ignored")
            << QStringLiteral("白术") << QList<MedicineItem>{herb(3, QStringLiteral("苍术"))}
            << none << qint64(0);
        QTest::newRow("unusable name")
            << QStringLiteral("白术（") << QList<MedicineItem>{herb(7, QStringLiteral("白术"))}
            << none << qint64(0);
    }
    void uniqueMatch() {
        QFETCH(QString, name);
        QFETCH(QList<MedicineItem>, candidates);
        QFETCH(std::optional<qint64>, preferredId);
        QFETCH(qint64, matchedId);
        const auto match = findUniqueHerbMatch(name, candidates, preferredId);
        QCOMPARE(match ? match->id : 0, matchedId);
    }

    void conversion_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<std::optional<double>>("result");
        QTest::newRow("300 mg") << 300.0 << QStringLiteral("mg") << QStringLiteral("g")
                                << std::optional<double>(0.3);
        QTest::newRow("0.1 kg") << 0.1 << QStringLiteral("kg") << QStringLiteral("g")
                                << std::optional<double>(100);
        QTest::newRow("0.5 公斤") << 0.5 << QStringLiteral("公斤") << QStringLiteral("克")
                                  << std::optional<double>(500);
        QTest::newRow("10 克") << 10.0 << QStringLiteral("克") << QStringLiteral("g")
                               << std::optional<double>(10);
        QTest::newRow("case and blanks")
            << 6.0 << QStringLiteral(" G ") << QStringLiteral("g") << std::optional<double>(6);
        QTest::newRow("两 to 两") << 2.0 << QStringLiteral("两") << QStringLiteral("两")
                                  << std::optional<double>(2);
        QTest::newRow("两 to g") << 2.0 << QStringLiteral("两") << QStringLiteral("g")
                                 << std::optional<double>();
        QTest::newRow("zero") << 0.0 << QStringLiteral("g") << QStringLiteral("g")
                              << std::optional<double>();
        QTest::newRow("empty unit")
            << 3.0 << QString() << QStringLiteral("g") << std::optional<double>();
    }
    void conversion() {
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(std::optional<double>, result);
        const auto converted = convertDosage(value, from, to);
        QCOMPARE(converted.has_value(), result.has_value());
        if (result) // exact, not approximately equal
            QVERIFY(*converted == *result);
    }

    void rematchStopsAtFirstFailure() {
        FakeCatalogue catalogue;
        catalogue.hits.insert(QStringLiteral("黄芪"),
                              {herb(201, QStringLiteral("黄芪"), QStringLiteral("kg"))});
        catalogue.hits.insert(QStringLiteral("白术"),
                              {herb(202, QStringLiteral("白术"), QStringLiteral("两"))});
        catalogue.hits.insert(QStringLiteral("甘草"), {herb(203, QStringLiteral("甘草"))});
        QList<MedicineItem> lines{herb(1, QStringLiteral("黄芪")), herb(2, QStringLiteral("白术")),
                                  herb(3, QStringLiteral("甘草"))};
        lines[0].dosage = 30;
        lines[1].dosage = 10;
        lines[2].dosage = 6;
        const auto result = QCoro::waitFor(updateMedicinesPrices(catalogue, lines, 2));
        QVERIFY(!result);
        QCOMPARE(result.failure().message,
                 QStringLiteral("新药房无法准确匹配「白术」，请核对药材和单位"));
        QCOMPARE(catalogue.asked, (QStringList{QStringLiteral("黄芪"), QStringLiteral("白术")}));
    }

    void rematchConvertsAndKeepsUnenteredDosage() {
        FakeCatalogue catalogue;
        catalogue.hits.insert(QStringLiteral("黄芪"),
                              {herb(201, QStringLiteral("黄芪"), QStringLiteral("kg"), 80)});
        catalogue.hits.insert(QStringLiteral("白术"), {herb(202, QStringLiteral("白术(去芦)"))});
        QList<MedicineItem> lines{herb(1, QStringLiteral("黄芪")), herb(2, QStringLiteral("白术"))};
        lines[0].dosage = 300;
        lines[0].note = QStringLiteral("先煎");
        lines[1].dosage = 0; // not entered yet
        const auto result = QCoro::waitFor(updateMedicinesPrices(catalogue, lines, 2));
        QVERIFY(result);
        const QList<MedicineItem>& updated = result.value();
        QCOMPARE(updated.size(), 2);
        QCOMPARE(updated[0].id, qint64(201));
        QVERIFY(updated[0].dosage == 0.3);
        QCOMPARE(updated[0].unit, QStringLiteral("kg"));
        QCOMPARE(updated[0].price, 80.0);
        QCOMPARE(updated[0].pharmacyId, qint64(2));
        QCOMPARE(updated[0].note, std::optional<QString>(QStringLiteral("先煎")));
        QCOMPARE(updated[1].id, qint64(202));
        QCOMPARE(updated[1].dosage, 0.0);
        QCOMPARE(catalogue.mostInFlight, 1);
    }

    void recognizedHerbs() {
        FakeCatalogue catalogue;
        catalogue.hits.insert(QStringLiteral("黄芪"), {herb(201, QStringLiteral("黄芪"))});
        catalogue.hits.insert(QStringLiteral("白术"), {herb(202, QStringLiteral("白术")),
                                                       herb(203, QStringLiteral("白术（麸炒）"))});
        catalogue.hits.insert(QStringLiteral("甘草"),
                              {herb(204, QStringLiteral("甘草"), QStringLiteral("包"))});
        catalogue.failingKeys.append(QStringLiteral("当归"));

        RecognizedMedicine withNote =
            recognized(QStringLiteral("黄芪（切片）"), 0.03, QStringLiteral("kg"));
        withNote.note = QStringLiteral("  先煎 ");
        RecognizedMedicine noDosage = recognized(QStringLiteral("川芎"), 0);
        noDosage.reason = QStringLiteral("剂量看不清");
        const QList<RecognizedMedicine> input{
            withNote,
            noDosage,
            recognized(QStringLiteral("陈皮("), 6),
            recognized(QStringLiteral("当归"), 9),
            recognized(QStringLiteral("白术（炒）"), 9), // neither 白术 nor 麸炒 is 炒
            recognized(QStringLiteral("甘草"), 3),
            recognized(QStringLiteral("白术"), 9),
            recognized(QStringLiteral("人参"), 3),
        };
        const auto result = QCoro::waitFor(matchRecognizedHerbs(catalogue, input, 5));
        QVERIFY(result);
        const RecognitionMatch& match = result.value();
        QCOMPARE(match.matched.size(), 2);
        QCOMPARE(match.matched[0].id, qint64(201));
        QCOMPARE(match.matched[1].id, qint64(202));
        QVERIFY(match.matched[0].dosage == 30);
        QCOMPARE(match.matched[0].note, std::optional<QString>(QStringLiteral("先煎")));
        QCOMPARE(match.matched[0].pharmacyId, qint64(5));

        QStringList reasons;
        for (const PendingMedicine& pending : match.pending)
            reasons.append(pending.reason.value_or(QString()));
        QCOMPARE(reasons, (QStringList{
                              QStringLiteral("剂量看不清"),
                              QStringLiteral("药名或每剂用量缺失，请核对原方"),
                              QStringLiteral("药库查询失败，请重试"),
                              QStringLiteral("当前药房药库未能唯一匹配药材，请手动选药核对"),
                              QStringLiteral("用量单位无法换算，请核对原方"),
                              QStringLiteral("当前药房药库没有匹配的可用药材，尚未加入处方，"
                                             "请核对药名或更换药房"),
                          }));
        QCOMPARE(match.pending[0].name, QStringLiteral("川芎"));
        QCOMPARE(match.pending[0].dosage, 0.0);
        QCOMPARE(catalogue.mostInFlight, 1);
        QVERIFY(!catalogue.asked.contains(QStringLiteral("川芎")));

        const auto noPharmacy = QCoro::waitFor(matchRecognizedHerbs(catalogue, input, 0));
        QVERIFY(!noPharmacy);
        QCOMPARE(noPharmacy.failure().message, QStringLiteral("请先选择药房"));
    }

    void templateHerbs() {
        FakeCatalogue catalogue;
        catalogue.hits.insert(QStringLiteral("黄芪"), {herb(201, QStringLiteral("黄芪"))});
        catalogue.hits.insert(QStringLiteral("白术"), {herb(202, QStringLiteral("白术（去芦）")),
                                                       herb(203, QStringLiteral("白术(打碎)")),
                                                       herb(205, QStringLiteral("白术(炒)"))});
        catalogue.hits.insert(QStringLiteral("甘草"),
                              {herb(204, QStringLiteral("甘草"), QStringLiteral("包"))});

        const auto preferred =
            QCoro::waitFor(matchTemplateHerbs(catalogue,
                                              {templateHerb(QStringLiteral("白术"), 9, 203),
                                               templateHerb(QStringLiteral("黄芪"), 15)},
                                              5));
        QVERIFY(preferred);
        QCOMPARE(preferred.value().size(), 2);
        QCOMPARE(preferred.value()[0].id, qint64(203));
        QCOMPARE(preferred.value()[1].dosage, 15.0);

        const auto problems = QCoro::waitFor(matchTemplateHerbs(
            catalogue,
            {templateHerb(QStringLiteral("白术"), 9), templateHerb(QStringLiteral("黄芪"), 15),
             templateHerb(QStringLiteral("白术(生)"), 9), templateHerb(QString(), 3),
             templateHerb(QStringLiteral("甘草"), 3)},
            5));
        QVERIFY(!problems);
        QCOMPARE(problems.failure().message,
                 QStringLiteral(
                     "药材核对未通过：白术：未找到唯一同名药材；白术(生)：未找到唯一同名药材；"
                     "未命名药材：未找到唯一同名药材；甘草：请核对用量及单位"));

        catalogue.failingKeys.append(QStringLiteral("黄芪"));
        const auto searchFailed = QCoro::waitFor(matchTemplateHerbs(
            catalogue,
            {templateHerb(QStringLiteral("黄芪"), 15), templateHerb(QStringLiteral("甘草"), 3)},
            5));
        QCOMPARE(searchFailed.failure().message, QStringLiteral("药库查询失败，请重试"));

        QCOMPARE(QCoro::waitFor(matchTemplateHerbs(catalogue, {}, 5)).failure().message,
                 QStringLiteral("没有可填充的药材"));
        QCOMPARE(QCoro::waitFor(
                     matchTemplateHerbs(catalogue, {templateHerb(QStringLiteral("黄芪"), 1)}, 0))
                     .failure()
                     .message,
                 QStringLiteral("请先选择药房"));
    }
};

QTEST_GUILESS_MAIN(TestHerbMatching)
#include "tst_herb_matching.moc"
