#include "core/build_settings.h"

#include "build_config.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace hc {

QString normalizeEnvironment(const QString& configured) {
    return configured == u"development" ? QStringLiteral("development")
                                        : QStringLiteral("production");
}

namespace {

QStringList listOf(const QString& configured) {
    QStringList items;
    for (const QString& item : configured.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const QString trimmed = item.trimmed().toLower();
        if (!trimmed.isEmpty() && !items.contains(trimmed))
            items.append(trimmed);
    }
    return items;
}

} // namespace

QStringList allowedDomainsOf(const QString& configured, const QString& apiHost) {
    QStringList domains = listOf(configured);
    const QString host = QUrl(apiHost).host().toLower();
    if (!host.isEmpty() && !domains.contains(host))
        domains.append(host);
    return domains;
}

QList<QByteArray> signingKeysOf(const QString& configured) {
    QList<QByteArray> keys;
    for (const QString& text : listOf(configured)) {
        const QByteArray pin = QByteArray::fromHex(text.toLatin1());
        if (text.size() == 64 && pin.size() == 32 && pin.toHex() == text.toLatin1())
            keys.append(pin);
    }
    return keys;
}

BuildSettings BuildSettings::resolve(const QString& environment, const QString& apiHost,
                                     const QString& productionHost, const QString& demoSwitch) {
    BuildSettings s;
    s.appEnvironment = normalizeEnvironment(environment);
    QString host = apiHost.trimmed();
    if (host.isEmpty())
        host = s.appEnvironment == u"development" ? QStringLiteral("http://127.0.0.1:8080")
                                                  : productionHost;
    while (host.endsWith(u'/'))
        host.chop(1);
    s.apiHost = host;
    s.apiBase = host + u"/api/v1";
    s.allowedDomains = allowedDomainsOf(QStringLiteral(HC_CFG_ALLOWED_DOMAINS), host);
    s.loopbackAllowed = s.appEnvironment == u"development";
    s.installerSigningKeys = signingKeysOf(QStringLiteral(HC_CFG_INSTALLER_SIGNING_KEYS));
    s.demoMode = demoSwitch == u"true";
    s.appVersion = QStringLiteral(HC_CFG_APP_VERSION);
    s.appVersionCode = HC_CFG_APP_VERSION_CODE;
    s.logoPath = QStringLiteral(HC_CFG_LOGO_PATH);
    s.externalMallUrl = QStringLiteral(HC_CFG_EXTERNAL_MALL_URL);
    return s;
}

const BuildSettings& BuildSettings::current() {
    static const BuildSettings settings =
        resolve(QStringLiteral(HC_CFG_APP_ENVIRONMENT), QStringLiteral(HC_CFG_API_HOST),
                QStringLiteral(HC_CFG_PRODUCTION_API_HOST), QStringLiteral(HC_CFG_DEMO_MODE));
    return settings;
}

QString platformIdFrom(const QString& description) {
    if (description.contains(u"windows", Qt::CaseInsensitive))
        return QStringLiteral("windows");
    if (description.contains(u"Mac OS X") || description.contains(u"Macintosh"))
        return QStringLiteral("macos");
    if (description.contains(u"Linux"))
        return QStringLiteral("linux");
    return QStringLiteral("desktop");
}

QString platformId() {
#if defined(Q_OS_WIN)
    return platformIdFrom(QStringLiteral("Windows"));
#elif defined(Q_OS_MACOS)
    return platformIdFrom(QStringLiteral("Macintosh"));
#else
    return platformIdFrom(QSysInfo::kernelType() == u"linux" ? QStringLiteral("Linux")
                                                             : QSysInfo::prettyProductName());
#endif
}

QString platformName(const QString& id) {
    if (id == u"windows")
        return QStringLiteral("Windows");
    if (id == u"macos")
        return QStringLiteral("macOS");
    if (id == u"linux")
        return QStringLiteral("Linux");
    return QStringLiteral("Desktop");
}

} // namespace hc
