#include "core/host_policy.h"
#include "core/network_transport.h"
#include "support/test_server.h"

#include <QCoroTask>
#include <QTest>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using hc::test::TestServer;

namespace {

HttpRequest get(const QString& url, int timeoutMs = 5000) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutMs = timeoutMs;
    return request;
}

} // namespace

class TestNetworkTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void policy_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback"); // a development build
        QTest::addColumn<bool>("allowed");
        QTest::newRow("service host") << "https://api.service.test/x" << false << true;
        QTest::newRow("subdomain") << "https://img.cdn.service.test/a.png" << false << true;
        QTest::newRow("bare domain") << "https://service.test/" << false << true;
        QTest::newRow("second named domain") << "https://cdn.pictures.test/a.png" << false << true;
        QTest::newRow("plain http to service") << "http://api.service.test/" << true << false;
        QTest::newRow("look-alike suffix") << "https://evilservice.test/" << false << false;
        QTest::newRow("domain as subdomain elsewhere")
            << "https://service.test.evil.example/" << false << false;
        QTest::newRow("other host") << "https://example.com/" << false << false;
        QTest::newRow("public suffix of a domain") << "https://other.test/" << false << false;
        QTest::newRow("local http, development") << "http://127.0.0.1:8080/api" << true << true;
        QTest::newRow("localhost http, development") << "http://localhost:1234/" << true << true;
        QTest::newRow("local http, production") << "http://127.0.0.1:8080/api" << false << false;
        QTest::newRow("localhost http, production") << "http://localhost:1234/" << false << false;
        QTest::newRow("other loopback") << "http://127.0.0.2/" << true << false;
        QTest::newRow("ftp") << "ftp://localhost/" << true << false;
        QTest::newRow("user info") << "https://user@api.service.test/" << false << false;
    }
    void policy() {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QFETCH(bool, allowed);
        const HostPolicy policy(QStringList{u"service.test"_s, u"Pictures.test"_s},
                                loopback ? HostPolicy::Loopback::Allowed
                                         : HostPolicy::Loopback::Refused);
        QCOMPARE(policy.allows(QUrl(url)), allowed);
    }

    void exchangesOverHttp() {
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const TestServer::Request& r) {
            return TestServer::json("{\"echo\":\"" + r.header("Authorization") + "\"}", 201);
        });
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        HttpRequest request = get(server.baseUrl() + u"/api/v1/x");
        request.method = "POST";
        request.headers = {{"Authorization", "Bearer abc"}};
        request.body = QByteArray(R"({"a":1})");
        const auto outcome = QCoro::waitFor(transport.send(request));
        QVERIFY(outcome.isReply());
        QCOMPARE(outcome.reply.status, 201);
        QCOMPARE(outcome.reply.body, QByteArray(R"({"echo":"Bearer abc"})"));
        QCOMPARE(server.requests().value(0).body, QByteArray(R"({"a":1})"));
    }

    // The body is limited while it arrives; a body within the limit comes whole.
    void bodyLimit_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("replied");
        QTest::newRow("within") << qint64(300000) << true;
        QTest::newRow("exactly") << qint64(200000) << true;
        QTest::newRow("beyond") << qint64(199999) << false;
    }
    void bodyLimit() {
        QFETCH(qint64, limit);
        QFETCH(bool, replied);
        TestServer server;
        QVERIFY(server.listen());
        const QByteArray body(200000, 'x');
        server.setHandler([&](const TestServer::Request&) { return TestServer::json(body); });
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        HttpRequest request = get(server.baseUrl());
        request.maxBodyBytes = limit;
        const auto outcome = QCoro::waitFor(transport.send(request));
        QCOMPARE(outcome.isReply(), replied);
        if (replied)
            QCOMPARE(outcome.reply.body, body);
        else
            QCOMPARE(outcome.failure, u"服务器返回的内容过大，已停止接收"_s);
    }

    void stalledServerTimesOut() {
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const TestServer::Request&) {
            TestServer::Response r;
            r.stall = true;
            return r;
        });
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl(), 300)));
        QCOMPARE(outcome.kind, TransportOutcome::Kind::TimedOut);
    }

    void httpsWithTrustedCertificate() {
        TestServer server(TestServer::Mode::Https);
        QVERIFY(server.listen());
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("localhost")}, HostPolicy::Loopback::Allowed)};
        transport.addTrustedCertificates(TestServer::certificate());
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl() + u"/ok")));
        QVERIFY2(outcome.isReply(), qPrintable(outcome.failure));
        QCOMPARE(outcome.reply.status, 200);
    }

    void untrustedCertificateFails() {
        TestServer server(TestServer::Mode::Https);
        QVERIFY(server.listen());
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("localhost")}, HostPolicy::Loopback::Allowed)};
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl())));
        QCOMPARE(outcome.kind, TransportOutcome::Kind::Failed);
    }

    void redirects_data() {
        QTest::addColumn<bool>("toPlainHttp");
        QTest::addColumn<bool>("followed");
        QTest::newRow("https to http refused") << true << false;
        QTest::newRow("https to https followed") << false << true;
    }
    void redirects() {
        QFETCH(bool, toPlainHttp);
        QFETCH(bool, followed);
        TestServer secure(TestServer::Mode::Https);
        TestServer plain;
        QVERIFY(secure.listen());
        QVERIFY(plain.listen());
        const QString target =
            toPlainHttp ? plain.baseUrl() + u"/landed" : secure.baseUrl() + u"/landed";
        secure.setHandler([target](const TestServer::Request& r) {
            return r.target == "/start" ? TestServer::redirect(target)
                                        : TestServer::json(R"({"landed":true})");
        });
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("localhost")}, HostPolicy::Loopback::Allowed)};
        transport.addTrustedCertificates(TestServer::certificate());
        const auto outcome = QCoro::waitFor(transport.send(get(secure.baseUrl() + u"/start")));
        QCOMPARE(outcome.isReply(), followed);
        QCOMPARE(plain.connectionCount(), 0);
        if (followed)
            QCOMPARE(outcome.reply.body, QByteArray(R"({"landed":true})"));
    }

    void refusedHostMakesNoConnection() {
        TestServer server(TestServer::Mode::Https);
        QVERIFY(server.listen());
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        transport.addTrustedCertificates(TestServer::certificate());
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl())));
        QCOMPARE(outcome.kind, TransportOutcome::Kind::Failed);
        QCOMPARE(server.connectionCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "tst_network_transport.moc"
