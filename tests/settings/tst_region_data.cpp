#include "settings/region_data.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;

namespace {

QStringList namesOf(const RegionList& list) {
    QStringList names;
    for (const Region& region : list)
        names.append(region.name);
    return names;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestRegionData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedTableHasEveryLevel() {
        RegionData data;
        QVERIFY(data.provinces().isEmpty());
        QCoro::waitFor(data.ready());
        QVERIFY(data.isLoaded());

        qsizetype cities = 0;
        qsizetype thirdLevel = 0;
        for (const Region& province : data.provinces()) {
            cities += province.children.size();
            for (const Region& city : province.children)
                thirdLevel += city.children.size();
        }
        QCOMPARE(data.provinces().size(), 31);
        QCOMPARE(cities, 341);
        QCOMPARE(thirdLevel, 3056);
    }

    void findsByNameAndKeepsCodesAsTheyStand() {
        RegionData data;
        QCoro::waitFor(data.ready());
        const auto province = data.findProvince(QStringLiteral("重庆市"));
        const auto city = data.findCity(QStringLiteral("重庆市"), QStringLiteral("重庆市"));
        const auto county = data.findDistrict(QStringLiteral("重庆市"), QStringLiteral("重庆市"),
                                              QStringLiteral("城口县"));
        QVERIFY(province && city && county);
        QCOMPARE(province->code, QStringLiteral("50"));
        QCOMPARE(city->code, QStringLiteral("5001"));
        // This county's code does not carry its city's prefix; it is used unchanged.
        QCOMPARE(county->code, QStringLiteral("500229"));

        // Cities without counties list their towns with 9-digit codes.
        const auto town = data.districts(QStringLiteral("广东省"), QStringLiteral("东莞市"));
        QVERIFY(!town.isEmpty());
        QCOMPARE(town.first().code.size(), 9);
    }

    void lookupsAnswerEmptyForUnknownPlaces_data() {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("district");
        QTest::newRow("unknown province")
            << QStringLiteral("火星省") << QStringLiteral("北京市") << QStringLiteral("东城区");
        QTest::newRow("city of another province")
            << QStringLiteral("河南省") << QStringLiteral("北京市") << QStringLiteral("东城区");
        QTest::newRow("county of another city")
            << QStringLiteral("河南省") << QStringLiteral("郑州市") << QStringLiteral("东城区");
        QTest::newRow("name needs to match exactly")
            << QStringLiteral("北京") << QStringLiteral("北京市") << QStringLiteral("东城区");
    }
    void lookupsAnswerEmptyForUnknownPlaces() {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, district);
        RegionData data;
        QCoro::waitFor(data.ready());
        QVERIFY(!data.findDistrict(province, city, district));
    }

    void fallbackWhenTheFileCannotServe_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>");
        QTest::newRow("object instead of list") << QByteArray(R"({"code":"11"})");
    }
    void fallbackWhenTheFileCannotServe() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pca.json"));
        if (!content.isEmpty())
            writeFile(path, content);

        RegionData data(path);
        QCoro::waitFor(data.ready());
        QCOMPARE(namesOf(data.provinces()),
                 (QStringList{QStringLiteral("北京市"), QStringLiteral("上海市")}));
        QCOMPARE(data.findCity(QStringLiteral("上海市"), QStringLiteral("上海市"))->code,
                 QStringLiteral("3101"));
        QCOMPARE(namesOf(data.districts(QStringLiteral("北京市"), QStringLiteral("北京市"))),
                 (QStringList{QStringLiteral("东城区"), QStringLiteral("西城区"),
                              QStringLiteral("朝阳区"), QStringLiteral("丰台区"),
                              QStringLiteral("石景山区"), QStringLiteral("海淀区")}));
        QCOMPARE(data.findDistrict(QStringLiteral("上海市"), QStringLiteral("上海市"),
                                   QStringLiteral("浦东新区"))
                     ->code,
                 QStringLiteral("310115"));
    }

    void callersShareOneLoadAndItHappensOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pca.json"));
        writeFile(path, R"([{"code":"41","name":"河南省","children":[]}])");

        RegionData data(path);
        auto first = data.ready();
        auto second = data.ready();
        QVERIFY(data.provinces().isEmpty()); // nothing until the load has run
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QCOMPARE(namesOf(data.provinces()), QStringList{QStringLiteral("河南省")});

        // A changed file is not read again during the run.
        writeFile(path, R"([{"code":"42","name":"湖北省"}])");
        QCoro::waitFor(data.ready());
        QCOMPARE(namesOf(data.provinces()), QStringList{QStringLiteral("河南省")});
    }
};

QTEST_GUILESS_MAIN(TestRegionData)
#include "tst_region_data.moc"
