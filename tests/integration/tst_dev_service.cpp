#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/network_transport.h"
#include "core/secret_store.h"
#include "settings/profile_store.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace hc;

// Starts the real development service on a free loopback port and talks to it over HTTP.
class TestDevService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_service;
    QString m_apiHost;

    QString serviceLog() { return QString::fromUtf8(m_service.readAllStandardOutput()); }

private Q_SLOTS:
    void initTestCase() {
        const QString program =
            qEnvironmentVariable("HC_TOOLS_DIR") + QStringLiteral("/dev-service/hc-dev-service");
        m_service.start(program, {QStringLiteral("--port"), QStringLiteral("0"),
                                  QStringLiteral("--preferences"),
                                  m_dir.filePath(QStringLiteral("switches.ini"))});
        QVERIFY2(m_service.waitForStarted(), qPrintable(program));
        QVERIFY(m_service.waitForReadyRead(10000));
        const auto match =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/api/v1"))
                .match(serviceLog());
        QVERIFY(match.hasMatch());
        m_apiHost = QStringLiteral("http://127.0.0.1:") + match.captured(1);
    }

    void cleanupTestCase() {
        m_service.kill();
        m_service.waitForFinished();
    }

    void signInRequestAnswersTheEnvelopeWithAToken() {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_apiHost + QStringLiteral("/api/v1/auth/login")));
        request.setRawHeader("Authorization", "Bearer must-not-be-logged");
        QNetworkReply* reply =
            network.post(request, QByteArrayLiteral(R"({"phone":"13800000000","code":"123456"})"));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        QCOMPARE(body.value(u"code").toInt(), 200);
        QCOMPARE(body.value(u"data")[u"token"].toString().split(u'.').size(), 3);
        QCOMPARE(body.value(u"data")[u"user_info"][u"id"].toInt(), 1001);

        QTRY_VERIFY_WITH_TIMEOUT(m_service.bytesAvailable() > 0, 5000);
        const QString log = serviceLog();
        QVERIFY(log.contains(QStringLiteral("POST /api/v1/auth/login HTTP/1.1 -> 200")));
        QVERIFY(!log.contains(QStringLiteral("Bearer")));
        QVERIFY(!log.contains(QStringLiteral("13800000000")));
    }

    void developmentBuildSignsInThroughTheService() {
        AppContext::Parts parts;
        parts.settings = BuildSettings::resolve(QStringLiteral("development"), m_apiHost, QString(),
                                                QStringLiteral("false"));
        parts.preferenceFile = PreferenceStore::openFile(m_dir.filePath(QStringLiteral("app.ini")));
        parts.secrets = std::make_unique<MemorySecretStore>();
        parts.transport = std::make_unique<NetworkTransport>(hostPolicyOf(parts.settings));
        AppContext app(std::move(parts));

        QVERIFY(QCoro::waitFor(
            app.auth().loginWithSms(QStringLiteral("13800000000"), QStringLiteral("123456"))));
        QCOMPARE(app.auth().currentUser()->name, QStringLiteral("林清和"));
        QCoro::waitFor(app.profile().fetchProfile());
        QVERIFY2(app.profile().profile(), qPrintable(app.profile().error().value_or(QString())));
        QCOMPARE(app.profile().profile()->title, QStringLiteral("主治医师"));
    }
};

QTEST_GUILESS_MAIN(TestDevService)
#include "tst_dev_service.moc"
