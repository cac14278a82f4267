#include "core/build_settings.h"
#include "core/preference_store.h"
#include "core/secret_store.h"
#include "core/storage_keys.h"

#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace hc;
using namespace Qt::Literals::StringLiterals;

class TestSettingsAndPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildSettings_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<bool>("demoMode");
        QTest::newRow("production default") << "production"
                                            << ""
                                            << "false"
                                            << "https://api.prod.test/api/v1" << false;
        QTest::newRow("unknown environment is production")
            << "staging"
            << ""
            << "true"
            << "https://api.prod.test/api/v1" << true;
        QTest::newRow("development default") << "development"
                                             << ""
                                             << "TRUE"
                                             << "http://127.0.0.1:8080/api/v1" << false;
        QTest::newRow("trailing slashes removed") << "production"
                                                  << "https://x.test//"
                                                  << "yes"
                                                  << "https://x.test/api/v1" << false;
    }
    void buildSettings() {
        QFETCH(QString, environment);
        QFETCH(QString, host);
        QFETCH(QString, demo);
        QFETCH(QString, apiBase);
        QFETCH(bool, demoMode);
        const auto s = BuildSettings::resolve(environment, host,
                                              QStringLiteral("https://api.prod.test"), demo);
        QCOMPARE(s.apiBase, apiBase);
        QCOMPARE(s.demoMode, demoMode);
        QCOMPARE(s.appVersion, QStringLiteral("8.1.23"));
        QCOMPARE(s.appVersionCode, 833);
    }

    // Only the domains the build names and the API host itself; nothing is derived from a name.
    void allowedDomains_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("apiHost");
        QTest::addColumn<QStringList>("domains");
        QTest::newRow("named domain") << u"prod.test"_s << u"https://api.prod.test"_s
                                      << QStringList{u"prod.test"_s, u"api.prod.test"_s};
        QTest::newRow("three labels keep their suffix")
            << QString() << u"https://yunfang.com.cn"_s << QStringList{u"yunfang.com.cn"_s};
        QTest::newRow("several, spaces and case")
            << u" A.test ;b.test,a.test"_s << u"https://b.test/"_s
            << QStringList{u"a.test"_s, u"b.test"_s};
        QTest::newRow("loopback service")
            << QString() << u"http://127.0.0.1:8080"_s << QStringList{u"127.0.0.1"_s};
    }
    void allowedDomains() {
        QFETCH(QString, configured);
        QFETCH(QString, apiHost);
        QFETCH(QStringList, domains);
        QCOMPARE(allowedDomainsOf(configured, apiHost), domains);
    }

    void signingKeys() {
        const QString key = QString(64, u'a');
        const QString keys = key + u";0123;" + QString(63, u'b') + u"g," + QString(64, u'C');
        QCOMPARE(signingKeysOf(keys),
                 QList<QByteArray>({QByteArray(32, char(0xaa)), QByteArray(32, char(0xcc))}));
        QVERIFY(signingKeysOf(QString()).isEmpty());
    }

    void platform_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("id");
        QTest::newRow("windows any case") << "Mozilla (WINDOWS NT 10.0)"
                                          << "windows";
        QTest::newRow("mac") << "Macintosh; Intel Mac OS X 14"
                             << "macos";
        QTest::newRow("linux") << "X11; Linux x86_64"
                               << "linux";
        QTest::newRow("other") << "FreeBSD"
                               << "desktop";
    }
    void platform() {
        QFETCH(QString, description);
        QFETCH(QString, id);
        QCOMPARE(platformIdFrom(description), id);
    }

    void tokensNeverReachTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ini"));
        MemorySecretStore secrets;
        {
            PreferenceStore store(PreferenceStore::openFile(path), secrets);
            store.set(storageKeys::token, QStringLiteral("secret-access-token"));
            store.set(storageKeys::refreshToken, QStringLiteral("secret-refresh-token"));
            store.set(storageKeys::closeBehavior, QStringLiteral("tray"));
            QCOMPARE(store.get(storageKeys::token),
                     std::optional<QString>(QStringLiteral("secret-access-token")));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        QVERIFY(onDisk.contains("tray"));
        QVERIFY(!onDisk.contains("secret-"));

        PreferenceStore reopened(PreferenceStore::openFile(path), secrets);
        QCOMPARE(reopened.get(storageKeys::closeBehavior),
                 std::optional<QString>(QStringLiteral("tray")));
        reopened.remove(storageKeys::token);
        QCOMPARE(reopened.get(storageKeys::token), std::nullopt);
    }

    void resourcesAreCompiledIn() {
        QFile table(QStringLiteral(":/config/pca-code.json"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        QVERIFY(table.size() > 100000);
        QVERIFY(QFile::exists(QStringLiteral(":/logo.svg")));
    }

    // Where the credential store cannot be reached the load still ends, says that nothing will
    // be kept past this run and serves the values from memory. The test never reaches the
    // developer's own credential store: the session bus it sees is one with nothing on it, and
    // the service name is its own.
    void keychainWithoutACredentialStoreKeepsValuesForTheRun() {
#ifndef Q_OS_LINUX
        QSKIP("only here can the test give the store a credential service of its own");
#else
        const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QTemporaryDir dir;
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
        const QString service =
            QStringLiteral("hc-test-") + QUuid::createUuid().toString(QUuid::Id128);
        KeychainSecretStore store(service);
        QCoro::waitFor(store.load({QString(storageKeys::token)}, 3000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);

        QVERIFY(!store.persistent());
        QCOMPARE(store.get(storageKeys::token), std::nullopt);
        store.set(storageKeys::token, QStringLiteral("value"));
        QCOMPARE(store.get(storageKeys::token), std::optional<QString>(QStringLiteral("value")));
        store.remove(storageKeys::token);
        QCOMPARE(store.get(storageKeys::token), std::nullopt);
#endif
    }

    void json() {
        QTemporaryDir dir;
        MemorySecretStore secrets;
        PreferenceStore store(PreferenceStore::openFile(dir.filePath(QStringLiteral("p.ini"))),
                              secrets);
        store.setJson(storageKeys::userInfo, QJsonObject{{QStringLiteral("id"), 7}});
        QCOMPARE(store.getJson(storageKeys::userInfo)->toObject().value(u"id").toInt(), 7);
        store.set(storageKeys::userInfo, QStringLiteral("{broken"));
        QCOMPARE(store.getJson(storageKeys::userInfo), std::nullopt);
        store.set(storageKeys::userInfo, QString());
        QCOMPARE(store.getJson(storageKeys::userInfo), std::nullopt);
        QCOMPARE(store.getJson(QStringLiteral("missing")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSettingsAndPreferences)
#include "tst_settings_and_preferences.moc"
