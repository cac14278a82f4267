#include "core/clock.h"
#include "core/host_policy.h"
#include "core/network_transport.h"
#include "core/preference_store.h"
#include "core/request_layer.h"
#include "core/secret_store.h"
#include "core/service_client.h"
#include "shell/updater/download_generation.h"
#include "shell/updater/installer_downloader.h"
#include "support/test_proxy.h"
#include "support/test_server.h"

#include <QCoroTask>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;
using hc::test::TestProxy;
using hc::test::TestServer;

namespace {

// Sets the proxy variables for one test and puts the machine's own back afterwards.
class ProxyVariables {
public:
    ProxyVariables(const QString& proxy, const QString& noProxy) {
        for (const char* name : names) {
            m_saved.append(
                {name, qEnvironmentVariableIsSet(name), qgetenv(name)}); // restored as they were
            qunsetenv(name);
        }
        if (!proxy.isEmpty()) {
            qputenv("http_proxy", proxy.toLatin1());
            qputenv("https_proxy", proxy.toLatin1());
        }
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy.toLatin1());
    }
    ~ProxyVariables() {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    static constexpr const char* names[] = {"http_proxy", "https_proxy", "no_proxy", "all_proxy",
                                            "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY"};
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

HttpRequest get(const QString& url, int timeoutMs) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutMs = timeoutMs;
    return request;
}

// QCoro::waitFor needs a value it can default-construct.
QCoro::Task<std::optional<Result<QString>>> settled(QCoro::Task<Result<QString>> task) {
    co_return co_await std::move(task);
}

// A port on this machine that nothing listens on.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestNetworkProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whether Qt uses the system's proxies by default depends on how Qt was built: the
    // workstation must not rely on it.
    void initTestCase() { QNetworkProxyFactory::setUseSystemConfiguration(false); }

    // `url` takes the test server's port for %1. The service's hosts are *.service.test, which
    // no DNS knows: only the proxy reaches them (it takes every name for this machine).
    void requestsFollowTheProxyVariables_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<QByteArray>("proxied"); // the request line the proxy saw, or none
        QTest::addColumn<bool>("answered");
        const QString service = QStringLiteral("https://api.service.test:%1/api/v1/ping");
        QTest::newRow("service through the proxy")
            << service << true << QString() << QByteArray("CONNECT api.service.test:%1 HTTP/1.1")
            << true;
        QTest::newRow("no_proxy names the host")
            << service << true << QStringLiteral("api.service.test") << QByteArray() << false;
        QTest::newRow("no_proxy names the domain")
            << service << true << QStringLiteral(".service.test") << QByteArray() << false;
        QTest::newRow("127.0.0.1 directly") << QStringLiteral("http://127.0.0.1:%1/api/v1/ping")
                                            << false << QString() << QByteArray() << true;
        QTest::newRow("localhost directly") << QStringLiteral("http://localhost:%1/api/v1/ping")
                                            << false << QString() << QByteArray() << true;
    }
    void requestsFollowTheProxyVariables() {
        QFETCH(QString, url);
        QFETCH(bool, https);
        QFETCH(QString, noProxy);
        QFETCH(QByteArray, proxied);
        QFETCH(bool, answered);
        TestServer server(https ? TestServer::Mode::Https : TestServer::Mode::Http);
        TestProxy proxy;
        QVERIFY(server.listen());
        QVERIFY(proxy.listen());
        const ProxyVariables variables(proxy.address(), noProxy);
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        transport.addTrustedCertificates(TestServer::certificate());

        const QByteArray port = QByteArray::number(server.port());
        const TransportOutcome outcome =
            QCoro::waitFor(transport.send(get(url.arg(QString::fromLatin1(port)), 10000)));
        QCOMPARE(proxy.requestLines(), proxied.isEmpty()
                                           ? QList<QByteArray>()
                                           : QList<QByteArray>{proxied.replace("%1", port)});
        QCOMPARE(outcome.isReply(), answered);
        QCOMPARE(server.requests().size(), answered ? 1 : 0);
        if (answered)
            QCOMPARE(server.requests().value(0).target, QByteArray("/api/v1/ping"));
    }

    // A proxy that cannot be reached is a network failure, told at once; one that never answers
    // runs into the call's time limit.
    void proxyFailuresEndTheCall_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreachable") << false << QStringLiteral("网络请求失败");
        QTest::newRow("silent") << true << QStringLiteral("请求超时，请稍后重试");
    }
    void proxyFailuresEndTheCall() {
        QFETCH(bool, silent);
        QFETCH(QString, message);
        QTcpServer silentProxy; // accepts and never answers
        if (silent)
            QVERIFY(silentProxy.listen(QHostAddress::LocalHost));
        const quint16 port = silent ? silentProxy.serverPort() : closedPort();
        const ProxyVariables variables(QStringLiteral("http://127.0.0.1:%1").arg(port), {});

        QTemporaryDir dir;
        MemorySecretStore secrets;
        PreferenceStore preferences(
            PreferenceStore::openFile(dir.filePath(QStringLiteral("p.ini"))), secrets);
        SystemClock clock;
        NetworkTransport transport{
            HostPolicy(QStringList{QStringLiteral("service.test")}, HostPolicy::Loopback::Allowed)};
        RequestLayer requests(transport, preferences, clock,
                              QStringLiteral("https://api.service.test/api/v1"), false);
        ServiceClient client(requests);
        const ServiceResult result =
            QCoro::waitFor(client.get(QStringLiteral("/ping"), {}, silent ? 1000 : 30000));
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
    }

    void installerDownloadGoesThroughTheProxy() {
        TestServer server(TestServer::Mode::Https);
        TestProxy proxy;
        QVERIFY(server.listen());
        QVERIFY(proxy.listen());
        server.setHandler([](const TestServer::Request&) {
            TestServer::Response response;
            response.body = "not an installer";
            return response;
        });
        const ProxyVariables variables(proxy.address(), {});
        QTemporaryDir dir;
        DownloadSettings settings;
        settings.extraAuthorities = TestServer::certificate();
        const quint64 number = ++downloadGeneration();
        const QUrl url(QStringLiteral("https://dl.service.test:%1/setup.exe").arg(server.port()));

        const std::optional<Result<QString>> result = QCoro::waitFor(settled(downloadInstallerFile(
            url, number, UpdatePaths::under(dir.path()), settings, [](qint64, qint64) {})));
        QVERIFY(result && !result->isOk()); // the body is no installer; it arrived all the same
        QCOMPARE(proxy.requestLines(),
                 QList<QByteArray>{"CONNECT dl.service.test:" + QByteArray::number(server.port()) +
                                   " HTTP/1.1"});
        QCOMPARE(server.requests().value(0).target, QByteArray("/setup.exe"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkProxy)
#include "tst_network_proxy.moc"
