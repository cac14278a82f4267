#include "core/clock.h"
#include "core/token.h"
#include "core/url.h"
#include "support/test_context.h"

#include <QTest>

using namespace hc;

class TestTokenAndUrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expiresWithin_data() {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("within");
        QTest::newRow("59:59 left") << qint64(59 * 60 + 59) << true;
        QTest::newRow("60:00 left") << qint64(60 * 60) << false;
        QTest::newRow("61 min left") << qint64(61 * 60) << false;
        QTest::newRow("expired 30 s ago") << qint64(-30) << true;
    }
    void expiresWithin() {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, within);
        ManualClock clock;
        const QString token = test::makeToken(clock.nowMs() / 1000 + secondsLeft);
        QCOMPARE(tokenExpiresWithin(token, clock), within);
        QCOMPARE(isTokenExpired(token, clock), secondsLeft < 0);
    }

    void unreadableTokensCountAsExpired_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("two parts") << "a.b";
        QTest::newRow("no exp") << "eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0.x";
        QTest::newRow("exp as text") << "e30.eyJleHAiOiIxOTk5OTk5OTk5In0.x";
        QTest::newRow("not base64 json") << "a.!!!.c";
    }
    void unreadableTokensCountAsExpired() {
        QFETCH(QString, token);
        ManualClock clock;
        QVERIFY(isTokenExpired(token, clock));
        QVERIFY(tokenExpiresWithin(token, clock));
        QCOMPARE(tokenExpiry(token), std::nullopt);
    }

    // An expiry far beyond any clock is read without overflow: far ahead never expires, far back
    // has expired.
    void expiryFarOutOfRange_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("expired");
        QTest::newRow("1e300") << QByteArray(R"({"exp":1e300})") << false;
        QTest::newRow("-1e300") << QByteArray(R"({"exp":-1e300})") << true;
        QTest::newRow("just past 64 bits of ms") << QByteArray(R"({"exp":9.3e15})") << false;
    }
    void expiryFarOutOfRange() {
        QFETCH(QByteArray, payload);
        QFETCH(bool, expired);
        ManualClock clock;
        const QString token = QStringLiteral("x.") +
                              QString::fromLatin1(payload.toBase64(
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                              QStringLiteral(".y");
        QCOMPARE(isTokenExpired(token, clock), expired);
        QCOMPARE(tokenExpiresWithin(token, clock), expired);
    }

    void payloadWithoutPadding() {
        // {"exp":1} → "eyJleHAiOjF9" has no padding; "-" and "_" are the URL-safe alphabet.
        QCOMPARE(tokenExpiry(QStringLiteral("x.eyJleHAiOjF9.y")), std::optional<qint64>(1000));
    }

    void buildUrl_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("https://h.test/api/v1");
        QTest::newRow("all absent") << "/records"
                                    << Query{{QStringLiteral("a"), QJsonValue()},
                                             {QStringLiteral("b"), QJsonValue(QJsonValue::Null)}}
                                    << base + u"/records";
        QTest::newRow("absolute") << "https://cdn.h.test/a.png" << Query{}
                                  << "https://cdn.h.test/a.png";
        QTest::newRow("form encoding")
            << "/p"
            << Query{{QStringLiteral("keyword"), QStringLiteral("当归 a&b=c~*")},
                     {QStringLiteral("page"), 2},
                     {QStringLiteral("is_system"), true}}
            << base + u"/p?keyword=%E5%BD%93%E5%BD%92+a%26b%3Dc%7E*&page=2&is_system=true";
    }
    void buildUrl() {
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QString, expected);
        QCOMPARE(hc::buildUrl(QStringLiteral("https://h.test/api/v1"), path, query), expected);
    }

    void pathSegmentStaysOneSegment() {
        QCOMPARE(u"/payment/refund/" + encodeSegment(QStringLiteral("RX/2025:01 ?#")),
                 QStringLiteral("/payment/refund/RX%2F2025%3A01%20%3F%23"));
    }
};

QTEST_GUILESS_MAIN(TestTokenAndUrl)
#include "tst_token_and_url.moc"
