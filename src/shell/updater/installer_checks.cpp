#include "shell/updater/installer_checks.h"

#include "core/build_settings.h"
#include "shell/updater/installer_signature.h"
#include "shell/updater/nsis_check.h"
#include "shell/updater/semantic_version.h"
#include "shell/updater/system_trust.h"
#include "shell/updater/updater_texts.h"

#include <QFile>
#include <QFileInfo>

namespace hc {

namespace {

constexpr qint64 minimumInstallerSize = 1048576;

// A stored text matches after dropping one terminating zero.
bool valueMatches(std::optional<QString> value, QStringView expected) {
    if (!value)
        return false;
    if (value->endsWith(QChar(0)))
        value->chop(1);
    return *value == expected;
}

} // namespace

QString currentShellVersion() {
    return BuildSettings::current().appVersion;
}

Status quickInstallerCheck(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return Status::fail(updaterText::notFound.toString());
    if (info.size() < minimumInstallerSize)
        return Status::fail(updaterText::badSize.toString());
    QFile file(path);
    char head[2] = {};
    if (!file.open(QIODevice::ReadOnly) || file.read(head, 2) != 2 || head[0] != 'M' ||
        head[1] != 'Z')
        return Status::fail(updaterText::notProgram.toString());
    return okStatus();
}

Result<QString> acceptableVersion(const QString& expectedVersion, const QString& current) {
    const QString cleaned = cleanVersionName(expectedVersion);
    const auto version = SemanticVersion::parse(cleaned);
    const auto own = SemanticVersion::parse(current);
    if (!version || !own || compareVersions(*version, *own) <= 0)
        return Result<QString>::fail(updaterText::versionNotHigher.toString());
    return Result<QString>::ok(cleaned);
}

bool productMatches(const VersionResource& resource, QStringView productName,
                    const QString& version) {
    for (const auto& translation : resource.translations()) {
        const QString table = translation.tableName();
        if (valueMatches(resource.stringValue(table, QStringLiteral("ProductName")), productName) &&
            valueMatches(resource.stringValue(table, QStringLiteral("ProductVersion")), version))
            return true;
    }
    return false;
}

Status verifyInstallerContent(ByteSource& file, const QString& cleanVersion) {
    const auto resource = VersionResource::read(file);
    if (!resource || !productMatches(*resource, installerProductName, cleanVersion))
        return Status::fail(updaterText::productMismatch.toString());
    if (!nsisIntegrityHolds(file))
        return Status::fail(updaterText::damaged.toString());
    return okStatus();
}

Status verifyInstallerSignature(ByteSource& file, const QList<QByteArray>& pinnedKeys) {
    if (!signedByPinnedKey(file, pinnedKeys))
        return Status::fail(updaterText::signatureRefused.toString());
    return okStatus();
}

Status verifyInstallerFile(const QString& path, const QString& expectedVersion,
                           GuardedFile& guard) {
    if (const Status quick = quickInstallerCheck(path); !quick)
        return quick;
    const Result<QString> version = acceptableVersion(expectedVersion, currentShellVersion());
    if (!version)
        return Status::fail(version.error());
    if (const QString cause = guard.open(path); !cause.isEmpty())
        return Status::fail(updaterText::unreadable + cause);
    Status checked = verifyInstallerContent(guard, version.value());
    if (checked)
        checked = verifyInstallerSignature(guard, BuildSettings::current().installerSigningKeys);
#ifdef Q_OS_WIN
    if (checked && !systemTrustsSignature(guard.handle(), path))
        checked = Status::fail(updaterText::signatureRefused.toString());
#endif
    if (!checked)
        guard.close();
    return checked;
}

} // namespace hc
