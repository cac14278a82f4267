#include "core/coerce.h"
#include "core/formats.h"

#include <QDateTime>
#include <QTest>

using namespace hc;

class TestCoerce : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toNumber_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QJsonValue(2.5) << 2.5;
        QTest::newRow("text with blanks") << QJsonValue(QStringLiteral("  -1.5e2 ")) << -150.0;
        QTest::newRow("leading point") << QJsonValue(QStringLiteral(".5")) << 0.5;
        QTest::newRow("blank text") << QJsonValue(QStringLiteral("  ")) << 7.0;
        QTest::newRow("hex text") << QJsonValue(QStringLiteral("0x10")) << 7.0;
        QTest::newRow("trailing junk") << QJsonValue(QStringLiteral("12abc")) << 7.0;
        QTest::newRow("infinity text") << QJsonValue(QStringLiteral("Infinity")) << 7.0;
        QTest::newRow("bool") << QJsonValue(true) << 7.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 7.0;
    }
    void toNumber() {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QCOMPARE(hc::toNumber(value, 7), expected);
    }

    void integers() {
        QCOMPARE(toInt(QJsonValue(QStringLiteral("-3.9"))), -3);
        QCOMPARE(toInt(QJsonValue(QStringLiteral("x")), 5), 5);
        QCOMPARE(toIntOrNull(QJsonValue(42.0)), std::optional<qint64>(42));
        QCOMPARE(toIntOrNull(QJsonValue(QStringLiteral("42"))), std::nullopt);
        QCOMPARE(toIntOrNull(QJsonValue(4.2)), std::nullopt);
        QCOMPARE(parseInteger(QStringLiteral("  42 ")), std::optional<qint64>(42));
        QCOMPARE(parseInteger(QStringLiteral("+7")), std::optional<qint64>(7));
        QCOMPARE(parseInteger(QStringLiteral("4.2")), std::nullopt);
        QCOMPARE(parseInteger(QString()), std::nullopt);
        QCOMPARE(parseDecimal(QStringLiteral(" 3.25 ")), std::optional<double>(3.25));
        QCOMPARE(parseDecimal(QStringLiteral("abc")), std::nullopt);
    }

    void text_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("13-digit id")
            << QJsonValue(1234567890123.0) << QStringLiteral("1234567890123");
        QTest::newRow("fraction") << QJsonValue(0.1) << QStringLiteral("0.1");
        QTest::newRow("bool") << QJsonValue(false) << QStringLiteral("false");
        QTest::newRow("null gives default") << QJsonValue(QJsonValue::Null) << QStringLiteral("-");
        QTest::newRow("text") << QJsonValue(QStringLiteral("abc")) << QStringLiteral("abc");
    }
    void text() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(toText(value, QStringLiteral("-")), expected);
    }

    // A name never turns the text around it backwards nor carries control characters.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override")
            << QStringLiteral("张三\u202Egpj.exe") << QStringLiteral("张三gpj.exe");
        QTest::newRow("embeddings, isolates and marks")
            << QStringLiteral("\u202A李\u202C\u2067四\u2069\u200F\u061C") << QStringLiteral("李四");
        QTest::newRow("control characters")
            << QStringLiteral("王\u0007五\u0000\u009B") << QStringLiteral("王五");
        QTest::newRow("line breaks and tabs")
            << QStringLiteral("赵\n六\t七\u2028八") << QStringLiteral("赵 六 七 八");
        QTest::newRow("ordinary") << QStringLiteral("欧阳·娜娜 Anna")
                                  << QStringLiteral("欧阳·娜娜 Anna");
        QTest::newRow("beyond the basic plane")
            << QStringLiteral("𠮷野\U0001F600") << QStringLiteral("𠮷野\U0001F600");
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
        QCOMPARE(toName(QJsonValue(name)), shown);
    }

    void amounts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shortNumber");
        QTest::newRow("integral") << 12.0 << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("half") << 0.5 << QStringLiteral("0.5") << QStringLiteral("0.5");
        QTest::newRow("four places")
            << 0.12345 << QStringLiteral("0.1235") << QStringLiteral("0.12");
        QTest::newRow("negative") << -2.5 << QStringLiteral("-2.5") << QStringLiteral("-2.5");
        QTest::newRow("two places") << 3.456 << QStringLiteral("3.456") << QStringLiteral("3.46");
    }
    void amounts() {
        QFETCH(double, value);
        QFETCH(QString, amount);
        QFETCH(QString, shortNumber);
        QCOMPARE(formatAmount(value), amount);
        QCOMPARE(formatShortNumber(value), shortNumber);
    }

    // A dose keeps every decimal the doctor wrote: 蟾酥 at 0.015 g is not 0.01 g.
    void doses_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("dose");
        QTest::newRow("whole") << 15.0 << QStringLiteral("15");
        QTest::newRow("thousandths") << 0.015 << QStringLiteral("0.015");
        QTest::newRow("trailing zeros") << 0.100 << QStringLiteral("0.1");
        QTest::newRow("ten-thousandths") << 0.0015 << QStringLiteral("0.0015");
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("times doses") << 0.015 * 7 << QStringLiteral("0.105");
    }
    void doses() {
        QFETCH(double, value);
        QTEST(formatDose(value), "dose");
    }

    void moneyAndPrice() {
        QCOMPARE(priceText(0.32, QStringLiteral("g")), QStringLiteral("¥0.32/g"));
        QCOMPARE(moneyText(12.5), QStringLiteral("¥12.50"));
        QCOMPARE(moneyText(-1.0), QStringLiteral("¥0.00"));
        QCOMPARE(moneyText(QJsonValue(QStringLiteral("abc"))), QStringLiteral("¥0.00"));
        QCOMPARE(formatAmount(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
    }

    void phones() {
        QVERIFY(isMobileNumber(QStringLiteral("13800000000")));
        QVERIFY(!isMobileNumber(QStringLiteral("12800000000")));
        QVERIFY(!isMobileNumber(QStringLiteral("1380000000")));
        QCOMPARE(maskPhone(QStringLiteral("13812345678")), QStringLiteral("138****5678"));
        QCOMPARE(maskPhone(QStringLiteral("12345")), QStringLiteral("12345"));
    }

    void dates() {
        const auto day = parseDateTime(QJsonValue(QStringLiteral("2025-03-04")));
        QVERIFY(day);
        QCOMPARE(day->toLocalTime().time(), QTime(0, 0));
        QCOMPARE(formatDateTime(parseDateTime(QJsonValue(QStringLiteral("2025-03-04 08:05:09")))),
                 QStringLiteral("2025-03-04 08:05"));
        QCOMPARE(formatDateTime(parseDateTime(QJsonValue(QStringLiteral("2025-03-04T00:30:00Z")))),
                 QStringLiteral("2025-03-04 08:30")); // Asia/Shanghai
        QCOMPARE(parseDateTime(QJsonValue(QStringLiteral("  "))), std::nullopt);
        QCOMPARE(parseDateTime(QJsonValue(QStringLiteral("yesterday"))), std::nullopt);
        QCOMPARE(formatDate(std::nullopt), QString());
    }

    void relativeTime_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("future") << qint64(-100) << QStringLiteral("刚刚");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("刚刚");
        QTest::newRow("90 s") << qint64(90) << QStringLiteral("1分钟前");
        QTest::newRow("5 h") << qint64(5 * 3600 + 10) << QStringLiteral("5小时前");
        QTest::newRow("45 days") << qint64(45 * 86400) << QStringLiteral("1个月前");
        QTest::newRow("400 days") << qint64(400 * 86400) << QStringLiteral("1年前");
    }
    void relativeTime() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        QCOMPARE(formatRelativeTime(now.addSecs(-secondsAgo), now), expected);
    }
};

QTEST_GUILESS_MAIN(TestCoerce)
#include "tst_coerce.moc"
