// Development service: the workstation's demo backend over HTTP on 127.0.0.1, so that a
// development build (apiHost http://127.0.0.1:8080) exercises the real network path.
#include "dev_service.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "core/secret_store.h"
#include "demo/demo_transport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

using namespace hc;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hc-dev-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the demo backend at http://127.0.0.1:<port>/api/v1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption preferencesOption(
        QStringLiteral("preferences"),
        QStringLiteral("Preference file holding the demo switches (mock_fail, mock_401, ...); "
                       "the workstation's own preferences when not given."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(preferencesOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    QTextStream out(stdout);
    if (!portOk || port > 65535) {
        out << "invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    // The switches live in the same store the workstation uses; tokens are not read here.
    MemorySecretStore noSecrets;
    PreferenceStore preferences(parser.isSet(preferencesOption)
                                    ? PreferenceStore::openFile(parser.value(preferencesOption))
                                    : PreferenceStore::openUserSettings(),
                                noSecrets);
    demo::DemoTransport backend(SystemClock::instance());
    backend.readSwitchesFrom(&preferences);

    dev::DevService service(backend);
    QObject::connect(
        &service, &dev::DevService::requestServed,
        [&out](const QString& line, int status) { out << line << " -> " << status << Qt::endl; });
    if (!service.listen(static_cast<quint16>(port))) {
        out << "cannot listen on 127.0.0.1:" << port << ": " << service.errorString() << Qt::endl;
        return 1;
    }
    out << "listening on http://127.0.0.1:" << service.port() << "/api/v1" << Qt::endl;
    return app.exec();
}
