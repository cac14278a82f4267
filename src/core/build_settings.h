#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hc {

// Settings fixed when the program is built, and the platform it runs on.
struct BuildSettings {
    QString appEnvironment; // "production" or "development"
    QString apiHost;        // scheme and host, no trailing "/"
    QString apiBase;        // apiHost + "/api/v1"
    // Domains whose hosts (and subdomains) HTTPS requests may reach: those the build names, and
    // the API host itself.
    QStringList allowedDomains;
    // Plain HTTP to this machine, for the development service only.
    bool loopbackAllowed = false;
    // SHA-256 of the SubjectPublicKeyInfo of every key that may sign an installer.
    QList<QByteArray> installerSigningKeys;
    bool demoMode = false;
    QString appVersion;
    int appVersionCode = 0;
    QString logoPath;
    QString externalMallUrl; // the herbal-pieces shop, opened in the browser

    // The settings of this build.
    static const BuildSettings& current();
    // The rules that turn configured texts into settings.
    static BuildSettings resolve(const QString& environment, const QString& apiHost,
                                 const QString& productionHost, const QString& demoSwitch);
};

QString normalizeEnvironment(const QString& configured);
// The domains HTTPS may reach: the configured ones (separated by ',' or ';') and the API host's.
QStringList allowedDomainsOf(const QString& configured, const QString& apiHost);
// The pinned keys from their hexadecimal texts; a text that is no SHA-256 is left out.
QList<QByteArray> signingKeysOf(const QString& configured);

// "windows", "macos", "linux" or "desktop", from the run-time environment's description.
QString platformIdFrom(const QString& description);
QString platformId();
QString platformName(const QString& id);

} // namespace hc
