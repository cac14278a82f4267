#include "prescription/draft_fixture.h"
#include "prescription/herb_safety.h"

#include <QFile>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

std::optional<PatientInfo> patientOf(const QString& gender) {
    if (gender == u"none")
        return std::nullopt;
    PatientInfo patient;
    patient.name = QStringLiteral("张三");
    patient.gender = gender;
    return patient;
}

QStringList summaries(const QList<HerbSafetyFinding>& findings) {
    QStringList texts;
    for (const HerbSafetyFinding& finding : findings)
        texts.append(finding.summary());
    return texts;
}

// A minimal valid table; each refusal case breaks one thing in it.
const QByteArray validTable = R"({
  "sources": {"s": "出处"},
  "groups": {"a": ["甲"], "b": ["乙"]},
  "incompatible": [{"between": ["a", "b"], "relation": "相反", "sources": ["s"]}],
  "pregnancy": [{"level": "禁用", "names": ["丙"], "sources": ["s"]}],
  "doses": [{"names": ["丁"], "min": 1, "max": 3, "toxicity": "有毒", "sources": ["s"]}]
})";

} // namespace

class TestHerbSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QFile file(QStringLiteral(":/herb_safety.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Result<HerbSafetyTable> shipped = HerbSafetyTable::fromJson(file.readAll());
        QVERIFY2(shipped.isOk(), qPrintable(shipped.error()));
        QVERIFY(!HerbSafetyTable::shipped().isEmpty());
    }

    void findings_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QStringList>("expected");
        const QString male = QStringLiteral("男");
        const QString female = QStringLiteral("女");
        using L = QStringList;

        QTest::newRow("制川乌 with 法半夏")
            << L{u"制川乌:3"_s, u"法半夏:9"_s} << male << L{u"制川乌与法半夏相反"_s};
        QTest::newRow("甘草 with 甘遂")
            << L{u"甘草:6"_s, u"甘遂:1"_s} << male << L{u"甘草与甘遂相反"_s};
        QTest::newRow("人参 with 五灵脂")
            << L{u"人参:9"_s, u"五灵脂:9"_s} << male << L{u"人参与五灵脂相畏"_s};
        QTest::newRow("白芍 with 藜芦")
            << L{u"白芍:12"_s, u"藜芦:1"_s} << male << L{u"白芍与藜芦相反"_s};
        QTest::newRow("甘草 with 大枣") << L{u"甘草:6"_s, u"大枣:10"_s} << male << L{};
        QTest::newRow("pair apart, order kept")
            << L{u"甘遂:1"_s, u"大枣:10"_s, u"炙甘草:6"_s} << male << L{u"甘遂与炙甘草相反"_s};
        QTest::newRow("bracketed and blank names")
            << L{u"制川乌 :3"_s, u"法半夏（打碎）:9"_s, u"白芍(炒):12"_s, u"藜 芦:1"_s} << male
            << L{u"制川乌与法半夏相反"_s, u"白芍与藜芦相反"_s};
        QTest::newRow("细辛 4 g") << L{u"细辛:4"_s} << male << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("细辛 3 g") << L{u"细辛:3"_s} << male << L{};
        QTest::newRow("细辛 in kg")
            << L{u"细辛:0.004:kg"_s} << male << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("细辛 3000 mg") << L{u"细辛:3000:mg"_s} << male << L{};
        QTest::newRow("细辛 without unit")
            << L{u"细辛:4:"_s} << male << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("细辛 in 两 is not judged") << L{u"细辛:1:两"_s} << male << L{};
        QTest::newRow("dosage not entered yet") << L{u"细辛:0"_s} << male << L{};
        QTest::newRow("toxic grade named")
            << L{u"蟾酥:0.05"_s} << male << L{u"蟾酥（有毒）每剂 0.05g，超出常用量 0.015–0.03g"_s};
        QTest::newRow("forbidden in pregnancy, female")
            << L{u"莪术:9"_s} << female << L{u"莪术：孕妇禁用"_s};
        QTest::newRow("service gender form")
            << L{u"莪术:9"_s} << u"female"_s << L{u"莪术：孕妇禁用"_s};
        QTest::newRow("forbidden in pregnancy, male") << L{u"莪术:9"_s} << male << L{};
        QTest::newRow("unknown gender") << L{u"莪术:9"_s} << QString() << L{};
        QTest::newRow("no patient") << L{u"莪术:9"_s} << u"none"_s << L{};
        QTest::newRow("pairs, then doses, then cautions")
            << L{u"桃仁:9"_s, u"甘草:6"_s, u"制川乌:6"_s, u"甘遂:1"_s} << female
            << L{u"甘草与甘遂相反"_s, u"制川乌（有毒）每剂 6g，超出常用量 1.5–3g"_s,
                 u"桃仁：孕妇慎用"_s, u"制川乌：孕妇慎用"_s, u"甘遂：孕妇禁用"_s};
    }

    void findings() {
        QFETCH(QStringList, lines);
        QFETCH(QString, gender);
        QFETCH(QStringList, expected);
        QCOMPARE(summaries(checkHerbSafety(linesOf(lines), patientOf(gender))), expected);
    }

    // Each side of a pair carries the other's name; single findings tag their own line.
    void tagsNameTheOtherLine() {
        const QList<HerbSafetyFinding> found = checkHerbSafety(
            linesOf({u"海藻:9"_s, u"当归:9"_s, u"炙甘草:6"_s, u"细辛:5"_s, u"红花:6"_s}),
            patientOf(QStringLiteral("女")));
        QCOMPARE(found.size(), 3);
        const HerbSafetyFinding& pair = found.at(0);
        QCOMPARE(std::pair(pair.line, pair.otherLine), std::pair(qsizetype(0), qsizetype(2)));
        QCOMPARE(pair.tagText(0), QStringLiteral("与炙甘草相反"));
        QCOMPARE(pair.tagText(2), QStringLiteral("与海藻相反"));
        QVERIFY(pair.concerns(2) && !pair.concerns(1));
        QVERIFY(pair.needsAcknowledgement());
        QVERIFY(pair.source.contains(QStringLiteral("十八反")));
        QCOMPARE(found.at(1).tagText(3), QStringLiteral("超出常用量 1–3g"));
        QVERIFY(found.at(1).needsAcknowledgement());
        QVERIFY(found.at(1).source.contains(QStringLiteral("药典")));
        QCOMPARE(found.at(2).tagText(4), QStringLiteral("孕妇慎用"));
        QVERIFY(!found.at(2).needsAcknowledgement());
    }

    // Every processed or related form named by a group meets every form of its partner.
    void groupsCoverRelatedForms_data() {
        QTest::addColumn<QStringList>("firsts");
        QTest::addColumn<QStringList>("seconds");
        using L = QStringList;
        QTest::newRow("乌头 and 半夏") << L{u"川乌"_s, u"制川乌"_s, u"草乌"_s,  u"制草乌"_s,
                                            u"附子"_s, u"黑顺片"_s, u"淡附片"_s}
                                       << L{u"半夏"_s, u"法半夏"_s, u"姜半夏"_s, u"清半夏"_s};
        QTest::newRow("乌头 and 瓜蒌")
            << L{u"制川乌"_s, u"附子"_s} << L{u"瓜蒌"_s, u"瓜蒌皮"_s, u"瓜蒌子"_s, u"天花粉"_s};
        QTest::newRow("乌头 and 贝母") << L{u"草乌"_s} << L{u"川贝母"_s, u"浙贝母"_s};
        QTest::newRow("藜芦 and the 参")
            << L{u"藜芦"_s} << L{u"人参"_s, u"党参"_s, u"南沙参"_s, u"北沙参"_s, u"丹参"_s,
                                 u"玄参"_s, u"苦参"_s, u"细辛"_s,   u"白芍"_s,   u"赤芍"_s};
        QTest::newRow("甘草 and its four")
            << L{u"甘草"_s, u"炙甘草"_s} << L{u"海藻"_s, u"京大戟"_s, u"甘遂"_s, u"芫花"_s};
    }

    void groupsCoverRelatedForms() {
        QFETCH(QStringList, firsts);
        QFETCH(QStringList, seconds);
        for (const QString& first : firsts) {
            for (const QString& second : seconds) {
                const auto found =
                    checkHerbSafety(linesOf({first + u":1"_s, second + u":1"_s}), {});
                QVERIFY2(found.size() == 1 &&
                             found.first().kind == HerbSafetyFinding::Kind::Incompatible,
                         qPrintable(first + u'+' + second));
            }
        }
        // 白附子 is another herb than the 附子 slices: no pairing with 半夏.
        QCOMPARE(checkHerbSafety(linesOf({u"白附子:3"_s, u"半夏:6"_s}), {}).size(), 0);
    }

    void brokenTableRefused_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("unknown group")
            << QByteArray(R"(["a", "b"])") << QByteArray(R"(["a", "c"])");
        QTest::newRow("unknown source") << QByteArray(R"("names": ["丙"], "sources": ["s"])")
                                        << QByteArray(R"("names": ["丙"], "sources": ["t"])");
        QTest::newRow("no source") << QByteArray(R"("toxicity": "有毒", "sources": ["s"])")
                                   << QByteArray(R"("toxicity": "有毒", "sources": [])");
        QTest::newRow("range upside down")
            << QByteArray(R"("min": 1, "max": 3)") << QByteArray(R"("min": 3, "max": 1)");
        QTest::newRow("unknown grade") << QByteArray("有毒") << QByteArray("剧毒");
        QTest::newRow("unusable name") << QByteArray(R"(["甲"])") << QByteArray(R"(["甲（"])");
        QTest::newRow("name twice with dose ranges")
            << QByteArray(R"("names": ["丁"])") << QByteArray(R"("names": ["丁", "丁（炒）"])");
        QTest::newRow("unknown pregnancy level") << QByteArray("禁用") << QByteArray("忌用");
        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[");
    }

    void brokenTableRefused() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const Result<HerbSafetyTable> valid = HerbSafetyTable::fromJson(validTable);
        QVERIFY2(valid.isOk(), qPrintable(valid.error()));
        QByteArray broken = validTable;
        const qsizetype at = broken.indexOf(from);
        QVERIFY(at >= 0);
        broken.replace(at, from.size(), to);
        const Result<HerbSafetyTable> read = HerbSafetyTable::fromJson(broken);
        QVERIFY(!read.isOk());
        QVERIFY(!read.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHerbSafety)
#include "tst_herb_safety.moc"
