#include "core/host_policy.h"
#include "core/network_transport.h"
#include "support/test_server.h"

#include <QCoroTask>
#include <QTest>

using namespace hc;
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
        QTest::addColumn<bool>("allowed");
        QTest::newRow("service host") << "https://api.service.test/x" << true;
        QTest::newRow("subdomain") << "https://img.cdn.service.test/a.png" << true;
        QTest::newRow("bare domain") << "https://service.test/" << true;
        QTest::newRow("plain http to service") << "http://api.service.test/" << false;
        QTest::newRow("look-alike suffix") << "https://evilservice.test/" << false;
        QTest::newRow("domain as subdomain elsewhere")
            << "https://service.test.evil.example/" << false;
        QTest::newRow("other host") << "https://example.com/" << false;
        QTest::newRow("local http") << "http://127.0.0.1:8080/api" << true;
        QTest::newRow("localhost http") << "http://localhost:1234/" << true;
        QTest::newRow("other loopback") << "http://127.0.0.2/" << false;
        QTest::newRow("ftp") << "ftp://localhost/" << false;
        QTest::newRow("user info") << "https://user@api.service.test/" << false;
    }
    void policy() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(HostPolicy(QStringLiteral("service.test")).allows(QUrl(url)), allowed);
    }

    void exchangesOverHttp() {
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const TestServer::Request& r) {
            return TestServer::json("{\"echo\":\"" + r.header("Authorization") + "\"}", 201);
        });
        NetworkTransport transport{HostPolicy(QStringLiteral("service.test"))};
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

    void stalledServerTimesOut() {
        TestServer server;
        QVERIFY(server.listen());
        server.setHandler([](const TestServer::Request&) {
            TestServer::Response r;
            r.stall = true;
            return r;
        });
        NetworkTransport transport{HostPolicy(QStringLiteral("service.test"))};
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl(), 300)));
        QCOMPARE(outcome.kind, TransportOutcome::Kind::TimedOut);
    }

    void httpsWithTrustedCertificate() {
        TestServer server(TestServer::Mode::Https);
        QVERIFY(server.listen());
        NetworkTransport transport{HostPolicy(QStringLiteral("localhost"))};
        transport.addTrustedCertificates(TestServer::certificate());
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl() + u"/ok")));
        QVERIFY2(outcome.isReply(), qPrintable(outcome.failure));
        QCOMPARE(outcome.reply.status, 200);
    }

    void untrustedCertificateFails() {
        TestServer server(TestServer::Mode::Https);
        QVERIFY(server.listen());
        NetworkTransport transport{HostPolicy(QStringLiteral("localhost"))};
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
        NetworkTransport transport{HostPolicy(QStringLiteral("localhost"))};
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
        NetworkTransport transport{HostPolicy(QStringLiteral("service.test"))};
        transport.addTrustedCertificates(TestServer::certificate());
        const auto outcome = QCoro::waitFor(transport.send(get(server.baseUrl())));
        QCOMPARE(outcome.kind, TransportOutcome::Kind::Failed);
        QCOMPARE(server.connectionCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTransport)
#include "tst_network_transport.moc"
