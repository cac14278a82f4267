#include "prescription/draft_fixture.h"
#include "prescription/herb_safety.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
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
  "herbs": [
    {"names": ["甲"], "groups": ["a"]},
    {"names": ["乙", "炒乙"], "groups": ["b"], "pregnancy": "禁用",
     "dose": {"min": 1, "max": 3, "toxicity": "有毒"}, "sources": ["s"]}
  ],
  "incompatible": [{"between": ["a", "b"], "relation": "相反", "sources": ["s"]}]
})";

QJsonObject shippedJson() {
    QFile file(QStringLiteral(":/herb_safety.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

QStringList textsOf(const QJsonValue& list) {
    QStringList texts;
    for (const QJsonValue& value : list.toArray())
        texts.append(value.toString());
    return texts;
}

// Other ways a name is written on a prescription that must read as the same herb: a processing
// word in brackets, remarks in every bracket, a trailing note or amount, the slices of a herb.
QStringList spellingsOf(const QString& name, const QSet<QString>& tableNames) {
    static const QStringList prefixes{u"蜜炙"_s, u"麸炒"_s, u"制"_s, u"生"_s, u"炒"_s, u"法"_s,
                                      u"姜"_s,   u"清"_s,   u"醋"_s, u"酒"_s, u"炙"_s, u"蜜"_s,
                                      u"盐"_s,   u"煅"_s,   u"烫"_s, u"燀"_s, u"熟"_s, u"炮"_s};
    QStringList spellings{name + u"（打碎）"_s, name + u"【先煎】"_s, name + u"[后下]"_s,
                          name + u" 包煎"_s,    name + u"3g"_s,       u"（打碎）"_s + name};
    const auto prefix = std::find_if(prefixes.cbegin(), prefixes.cend(), [&](const QString& p) {
        return name.size() > p.size() && name.startsWith(p);
    });
    if (prefix != prefixes.cend())
        spellings.append(name.mid(prefix->size()) + u'（' + *prefix + u'）');
    else if (name.size() > 2 && (name.endsWith(u'炭') || name.endsWith(u'霜')))
        spellings.append(name.chopped(1) + u'(' + name.back() + u')');
    if (!name.endsWith(u'片') && !tableNames.contains(name + u'片'))
        spellings.append(name + u'片');
    return spellings;
}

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
            << L{u"制川乌与法半夏相反"_s, u"炒白芍与藜芦相反"_s};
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
        QTest::newRow("unknown gender")
            << L{u"莪术:9"_s} << QString() << L{u"莪术：孕妇禁用；患者性别未知，未核对"_s};
        QTest::newRow("no patient") << L{u"莪术:9"_s, u"当归:9"_s, u"桃仁:9"_s} << u"none"_s
                                    << L{u"莪术：孕妇禁用；患者性别未知，未核对"_s,
                                         u"桃仁：孕妇慎用；患者性别未知，未核对"_s};
        QTest::newRow("no caution, no word on gender") << L{u"当归:9"_s} << QString() << L{};
        QTest::newRow("unreadable name shown, not skipped")
            << L{u"法半夏（打碎:9"_s, u"制川乌:3"_s} << male
            << L{u"「法半夏（打碎」：药名无法识别，未做配伍、用量与孕妇用药核对"_s};
        QTest::newRow("unreadable lines first")
            << L{u"甘草:6"_s, u"甘遂:1"_s, u"）:3"_s} << male
            << L{u"「）」：药名无法识别，未做配伍、用量与孕妇用药核对"_s, u"甘草与甘遂相反"_s};
        QTest::newRow("raw 天南星 has no internal range")
            << L{u"天南星:12"_s} << female << L{u"天南星：孕妇慎用"_s};
        QTest::newRow("制天南星 keeps its range")
            << L{u"制天南星:12"_s} << female
            << L{u"制天南星（有毒）每剂 12g，超出常用量 3–9g"_s, u"制天南星：孕妇慎用"_s};
        QTest::newRow("制附子 with 法半夏")
            << L{u"制附子:30"_s, u"法半夏:9"_s} << female
            << L{u"制附子与法半夏相反"_s, u"制附子（有毒）每剂 30g，超出常用量 3–15g"_s,
                 u"制附子：孕妇慎用"_s};
        QTest::newRow("附片 and 熟附片 with the short 贝母 names")
            << L{u"附片:9"_s, u"川贝:6"_s, u"熟附片:9"_s, u"象贝:9"_s, u"浙贝:9"_s} << male
            << L{u"附片与川贝相反"_s,
                 u"附片与象贝相反"_s,
                 u"附片与浙贝相反"_s,
                 u"川贝与熟附片相反"_s,
                 u"熟附片与象贝相反"_s,
                 u"熟附片与浙贝相反"_s,
                 u"附片（有毒）每剂合计 18g（附片 9g + 熟附片 9g），超出常用量 3–15g"_s};
        QTest::newRow("栝楼 spellings")
            << L{u"制草乌:3"_s, u"栝蒌:12"_s, u"栝楼仁:9"_s, u"栝楼皮:9"_s} << male
            << L{u"制草乌与栝蒌相反"_s, u"制草乌与栝楼仁相反"_s, u"制草乌与栝楼皮相反"_s};
        QTest::newRow("沙参 of the verse")
            << L{u"沙参:9"_s, u"藜芦:1"_s} << male << L{u"沙参与藜芦相反"_s};
        QTest::newRow("制硫黄 with 芒硝")
            << L{u"制硫黄:4"_s, u"芒硝:9"_s} << female
            << L{u"制硫黄与芒硝相畏"_s, u"制硫黄（有毒）每剂 4g，超出常用量 1.5–3g"_s,
                 u"制硫黄：孕妇慎用"_s, u"芒硝：孕妇慎用"_s};
        QTest::newRow("processed forms of the antagonisms")
            << L{u"醋五灵脂:9"_s, u"红参:6"_s,     u"醋郁金:9"_s,
                 u"丁香:3"_s,     u"煅赤石脂:9"_s, u"官桂:3"_s}
            << male << L{u"醋五灵脂与红参相畏"_s, u"醋郁金与丁香相畏"_s, u"煅赤石脂与官桂相畏"_s};
        QTest::newRow("蜜炙甘草 with 醋京大戟")
            << L{u"蜜炙甘草:6"_s, u"醋京大戟:1"_s} << male << L{u"蜜炙甘草与醋京大戟相反"_s};
        QTest::newRow("制马钱子 and 烫水蛭")
            << L{u"制马钱子:1"_s, u"烫水蛭:4"_s} << female
            << L{u"制马钱子（有大毒）每剂 1g，超出常用量 0.3–0.6g"_s,
                 u"烫水蛭（有小毒）每剂 4g，超出常用量 1–3g"_s, u"制马钱子：孕妇禁用"_s,
                 u"烫水蛭：孕妇禁用"_s};
        QTest::newRow("dose ranges of the monographs")
            << L{u"红大戟:4"_s, u"轻粉:0.3"_s, u"华山参:0.3"_s, u"丁公藤:9"_s, u"大皂角:3"_s}
            << male
            << L{u"红大戟（有小毒）每剂 4g，超出常用量 1.5–3g"_s,
                 u"轻粉（有毒）每剂 0.3g，超出常用量 0.1–0.2g"_s,
                 u"华山参（有毒）每剂 0.3g，超出常用量 0.1–0.2g"_s,
                 u"丁公藤（有小毒）每剂 9g，超出常用量 3–6g"_s,
                 u"大皂角（有小毒）每剂 3g，超出常用量 1–1.5g"_s};
        QTest::newRow("processing word read, not the raw herb")
            << L{u"草乌（制）:6"_s} << female
            << L{u"制草乌（有毒）每剂 6g，超出常用量 1.5–3g"_s, u"制草乌：孕妇慎用"_s};
        QTest::newRow("processed forms in every bracket")
            << L{u"川乌(制):3"_s, u"半夏(法):9"_s, u"半夏【姜】:9"_s, u"半夏[清]:9"_s} << male
            << L{u"制川乌与法半夏相反"_s, u"制川乌与姜半夏相反"_s, u"制川乌与清半夏相反"_s};
        QTest::newRow("制 and 炙 spelt out")
            << L{u"甘遂（醋制）:1"_s, u"甘草(蜜炙):6"_s} << male << L{u"醋甘遂与蜜炙甘草相反"_s};
        QTest::newRow("word after the name")
            << L{u"大黄(炭):9"_s} << female << L{u"大黄炭：孕妇慎用"_s};
        QTest::newRow("unknown processed form not checked as the raw herb")
            << L{u"草乌（蒸）:6"_s, u"半夏:9"_s} << female
            << L{u"「草乌（蒸）」：用药安全表未收载此炮制品，未做用量与孕妇用药核对"_s,
                 u"草乌（蒸）与半夏相反"_s};
        QTest::newRow("processed form of a herb the table lacks")
            << L{u"当归(酒):9"_s} << female << L{};
        QTest::newRow("note, amount and slices")
            << L{u"附子先煎:20"_s, u"细辛3g:4"_s, u"党参片:9"_s, u"藜芦:1"_s} << male
            << L{u"细辛与藜芦相反"_s, u"党参与藜芦相反"_s,
                 u"附子（有毒）每剂 20g，超出常用量 3–15g"_s, u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("names that once missed")
            << L{u"芍药:9"_s, u"元参:9"_s, u"辽细辛:3"_s, u"野山参:3"_s, u"藜芦:1"_s} << male
            << L{u"芍药与藜芦相反"_s, u"元参与藜芦相反"_s, u"辽细辛与藜芦相反"_s,
                 u"野山参与藜芦相反"_s};
        QTest::newRow("one herb, two lines added up")
            << L{u"附子:10"_s, u"当归:9"_s, u"黑顺片:10"_s} << male
            << L{u"附子（有毒）每剂合计 20g（附子 10g + 黑顺片 10g），超出常用量 3–15g"_s};
        QTest::newRow("two lines within the range together")
            << L{u"附子:5"_s, u"黑顺片:10"_s} << male << L{};
        QTest::newRow("added up across units")
            << L{u"细辛:2"_s, u"细辛（打碎）:1500:mg"_s} << male
            << L{u"细辛每剂合计 3.5g（细辛 2g + 细辛 1.5g），超出常用量 1–3g"_s};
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
                const auto found = checkHerbSafety(linesOf({first + u":1"_s, second + u":1"_s}),
                                                   patientOf(u"男"_s));
                QVERIFY2(found.size() == 1 &&
                             found.first().kind == HerbSafetyFinding::Kind::Incompatible,
                         qPrintable(first + u'+' + second));
            }
        }
        // 白附子 is another herb than the 附子 slices: no pairing with 半夏.
        QCOMPARE(checkHerbSafety(linesOf({u"白附子:3"_s, u"半夏:6"_s}), patientOf(u"男"_s)).size(),
                 0);
    }

    // Processed forms, common names and monographs that once fell outside the cautions.
    void pregnancyCoversEveryName_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("level");
        QTest::newRow("禁用") << QStringList{u"醋甘遂"_s, u"生甘遂"_s,   u"醋京大戟"_s,
                                             u"大戟"_s,   u"醋芫花"_s,   u"醋三棱"_s,
                                             u"京三棱"_s, u"炒牵牛子"_s, u"黑丑"_s,
                                             u"白丑"_s,   u"二丑"_s,     u"生巴豆"_s,
                                             u"醋莪术"_s, u"洋金花"_s,   u"轻粉"_s,
                                             u"千金子"_s, u"千金子霜"_s}
                              << u"禁用"_s;
        QTest::newRow("慎用") << QStringList{u"盐附子"_s, u"益母草"_s, u"蟾酥"_s,
                                             u"苦楝皮"_s, u"木鳖子"_s, u"朴硝"_s}
                              << u"慎用"_s;
    }

    void pregnancyCoversEveryName() {
        QFETCH(QStringList, names);
        QFETCH(QString, level);
        for (const QString& name : names) {
            const auto found = checkHerbSafety(linesOf({name + u":0"_s}), patientOf(u"女"_s));
            QVERIFY2(summaries(found) == QStringList{name + u"：孕妇"_s + level}, qPrintable(name));
        }
    }

    // Every name of a herb, in every spelling, gets every check of that herb: its pairs with every
    // name of each partner group, its range, and its pregnancy caution as a finding for a woman,
    // as not checked when the gender is unknown, and not at all for a man.
    void everyNameGetsAllItsHerbsChecks() {
        const QJsonObject root = shippedJson();
        const QJsonArray herbs = root.value(u"herbs").toArray();
        QVERIFY(!herbs.isEmpty());
        QHash<QString, QStringList> namesInGroup;
        QSet<QString> tableNames;
        for (const QJsonValue& herb : herbs) {
            for (const QString& group : textsOf(herb[u"groups"]))
                namesInGroup[group] += textsOf(herb[u"names"]);
            for (const QString& name : textsOf(herb[u"names"]))
                tableNames.insert(name);
        }
        using Kind = HerbSafetyFinding::Kind;
        const QList<std::pair<QString, Kind>> genders{
            {u"女"_s, Kind::Pregnancy}, {QString(), Kind::PregnancyUnchecked}, {u"男"_s, Kind{}}};

        for (const QJsonValue& herb : herbs) {
            const QStringList groups = textsOf(herb[u"groups"]);
            const QString pregnancy = herb[u"pregnancy"].toString();
            const QJsonObject dose = herb[u"dose"].toObject();
            const double above = dose.isEmpty() ? 1000 : dose[u"max"].toDouble() * 2;
            for (const QString& plain : textsOf(herb[u"names"])) {
                for (const QString& name : QStringList{plain} + spellingsOf(plain, tableNames)) {
                    for (const auto& [gender, cautionKind] : genders) {
                        const auto found = checkHerbSafety(
                            linesOf({name + u':' + QString::number(above)}), patientOf(gender));
                        QList<Kind> kinds;
                        for (const HerbSafetyFinding& finding : found) {
                            kinds.append(finding.kind);
                            QVERIFY2(!finding.source.isEmpty(), qPrintable(name));
                            if (finding.kind == cautionKind)
                                QVERIFY2(finding.relation == pregnancy, qPrintable(name));
                            if (finding.kind != Kind::OverDose)
                                continue;
                            QVERIFY2(finding.minGrams == dose[u"min"].toDouble() &&
                                         finding.maxGrams == dose[u"max"].toDouble() &&
                                         finding.toxicity == dose[u"toxicity"].toString(),
                                     qPrintable(name));
                        }
                        QList<Kind> expected;
                        if (!dose.isEmpty())
                            expected.append(Kind::OverDose);
                        if (!pregnancy.isEmpty() && !gender.startsWith(u'男'))
                            expected.append(cautionKind);
                        QVERIFY2(kinds == expected, qPrintable(name + u' ' + gender));
                    }

                    for (const QJsonValue& rule : root.value(u"incompatible").toArray()) {
                        const QStringList between = textsOf(rule[u"between"]);
                        for (qsizetype side = 0; side < 2; ++side) {
                            if (!groups.contains(between.at(side)))
                                continue;
                            for (const QString& partner :
                                 namesInGroup.value(between.at(1 - side))) {
                                const auto pair = checkHerbSafety(
                                    linesOf({name + u":0"_s, partner + u":0"_s}), {});
                                const bool paired = std::any_of(
                                    pair.cbegin(), pair.cend(), [&](const HerbSafetyFinding& f) {
                                        return f.kind == Kind::Incompatible &&
                                               f.relation == rule[u"relation"].toString();
                                    });
                                QVERIFY2(paired, qPrintable(name + u'+' + partner));
                            }
                        }
                    }
                }
            }
        }
    }

    // Amounts written for the whole course are not judged against a range per dose; the finding
    // names the herb, its range and the form, and asks for the acknowledgement.
    void wholeCourseFormsLeaveTheRangeUnapplied_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        QTest::newRow("膏方 by key")
            << u"paste"_s << L{u"马钱子:6"_s, u"当归:90"_s}
            << L{u"马钱子（有大毒）：膏方的用量按全疗程开具，每剂常用量 0.3–0.6g 不适用，用量未核对"_s};
        QTest::newRow("丸 by the catalogue's name")
            << u"制丸(水蜜丸)"_s << L{u"细辛:30"_s, u"附子:60"_s, u"黑顺片:30"_s}
            << L{u"细辛：制丸(水蜜丸)的用量按全疗程开具，每剂常用量 1–3g 不适用，用量未核对"_s,
                 u"附子（有毒）：制丸(水蜜丸)的用量按全疗程开具，每剂常用量 3–15g 不适用，用量未核对"_s};
        QTest::newRow("散 by key, pairs still found")
            << u"powder"_s << L{u"甘草:30"_s, u"甘遂:10"_s}
            << L{u"甘草与甘遂相反"_s,
                 u"甘遂（有毒）：制散的用量按全疗程开具，每剂常用量 0.5–1.5g 不适用，用量未核对"_s};
        QTest::newRow("a service's own 膏 form")
            << u"滋补膏剂"_s << L{u"细辛:30"_s}
            << L{u"细辛：滋补膏剂的用量按全疗程开具，每剂常用量 1–3g 不适用，用量未核对"_s};
        QTest::newRow("decoction judged per dose")
            << u"decoction"_s << L{u"细辛:4"_s} << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("不代煎 judged per dose")
            << u"不代煎"_s << L{u"细辛:4"_s} << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
        QTest::newRow("no form yet judged per dose")
            << QString() << L{u"细辛:4"_s} << L{u"细辛每剂 4g，超出常用量 1–3g"_s};
    }

    void wholeCourseFormsLeaveTheRangeUnapplied() {
        QFETCH(QString, form);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        const auto found = checkHerbSafety(linesOf(lines), patientOf(u"男"_s), form);
        QCOMPARE(summaries(found), expected);
        for (const HerbSafetyFinding& finding : found) {
            QVERIFY(finding.needsAcknowledgement());
            if (finding.kind != HerbSafetyFinding::Kind::RangeNotApplied)
                continue;
            QCOMPARE(finding.tagText(finding.line), u"用量未核对"_s);
            QCOMPARE(finding.severity(), SafetySeverity::Unchecked);
        }
        // Every line of a herb carries its finding.
        if (lines.size() == 3)
            QVERIFY(found.at(1).concerns(1) && found.at(1).concerns(2));
    }

    // Each kind of finding has its severity, and each severity a look of its own: a 禁用 or a
    // pair is never drawn like a 慎用.
    void severitiesLookApart_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("severity");
        QTest::addColumn<bool>("acknowledged");
        using L = QStringList;
        QTest::newRow("pair") << L{u"甘草:6"_s, u"海藻:9"_s} << u"男"_s << u"与海藻相反"_s
                              << int(SafetySeverity::Forbidden) << true;
        QTest::newRow("孕妇禁用") << L{u"莪术:9"_s} << u"女"_s << u"孕妇禁用"_s
                                  << int(SafetySeverity::Forbidden) << true;
        QTest::newRow("over the range") << L{u"细辛:5"_s} << u"男"_s << u"超出常用量 1–3g"_s
                                        << int(SafetySeverity::Excess) << true;
        QTest::newRow("孕妇慎用") << L{u"桃仁:9"_s} << u"女"_s << u"孕妇慎用"_s
                                  << int(SafetySeverity::Caution) << false;
        QTest::newRow("unreadable") << L{u"桃仁（:9"_s} << u"女"_s << u"未能核对"_s
                                    << int(SafetySeverity::Unchecked) << true;
        QTest::newRow("禁用, gender unknown") << L{u"莪术:9"_s} << QString() << u"孕妇禁用·未核对"_s
                                              << int(SafetySeverity::Unchecked) << true;
        QTest::newRow("慎用, gender unknown") << L{u"桃仁:9"_s} << QString() << u"孕妇慎用·未核对"_s
                                              << int(SafetySeverity::Unchecked) << false;
    }

    void severitiesLookApart() {
        QFETCH(QStringList, lines);
        QFETCH(QString, gender);
        QFETCH(QString, tag);
        QFETCH(int, severity);
        QFETCH(bool, acknowledged);
        const auto found = checkHerbSafety(linesOf(lines), patientOf(gender));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().tagText(0), tag);
        QCOMPARE(int(found.first().severity()), severity);
        QCOMPARE(found.first().needsAcknowledgement(), acknowledged);

        const QList<SafetySeverity> all{SafetySeverity::Forbidden, SafetySeverity::Excess,
                                        SafetySeverity::Caution, SafetySeverity::Unchecked};
        for (SafetySeverity other : all) {
            if (int(other) == severity)
                continue;
            const SafetyLook& mine = safetyLook(SafetySeverity(severity));
            const SafetyLook& theirs = safetyLook(other);
            QVERIFY(mine.word != theirs.word);
            QVERIFY(mine.fill != theirs.fill && mine.text != theirs.text);
            QVERIFY(safetyLabelStyle(SafetySeverity(severity)) != safetyLabelStyle(other));
        }
    }

    void brokenTableRefused_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("unknown group")
            << QByteArray(R"(["a", "b"])") << QByteArray(R"(["a", "c"])");
        QTest::newRow("group in no pair")
            << QByteArray(R"("groups": ["a"])") << QByteArray(R"("groups": ["a", "c"])");
        QTest::newRow("herb without a check")
            << QByteArray(R"("herbs": [)") << QByteArray(R"("herbs": [{"names": ["丙"]},)");
        QTest::newRow("unknown source") << QByteArray(R"("有毒"}, "sources": ["s"])")
                                        << QByteArray(R"("有毒"}, "sources": ["t"])");
        QTest::newRow("no source") << QByteArray(R"("有毒"}, "sources": ["s"])")
                                   << QByteArray(R"("有毒"}, "sources": [])");
        QTest::newRow("range upside down")
            << QByteArray(R"("min": 1, "max": 3)") << QByteArray(R"("min": 3, "max": 1)");
        QTest::newRow("unknown grade") << QByteArray("有毒") << QByteArray("剧毒");
        QTest::newRow("unusable name") << QByteArray(R"(["甲"])") << QByteArray(R"(["甲（"])");
        QTest::newRow("name of two herbs")
            << QByteArray(R"(["乙", "炒乙"])") << QByteArray(R"(["乙", "甲（炒）"])");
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
