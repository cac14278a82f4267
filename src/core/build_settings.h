#pragma once

#include <QString>

namespace hc {

// Settings fixed when the program is built, and the platform it runs on.
struct BuildSettings {
    QString appEnvironment; // "production" or "development"
    QString apiHost;        // scheme and host, no trailing "/"
    QString apiBase;        // apiHost + "/api/v1"
    QString serviceDomain;  // host (and its subdomains) that HTTPS requests may reach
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
// The service's domain: the API host's name without its first label when it has three or more.
QString serviceDomainOf(const QString& apiHost);

// "windows", "macos", "linux" or "desktop", from the run-time environment's description.
QString platformIdFrom(const QString& description);
QString platformId();
QString platformName(const QString& id);

} // namespace hc
