#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace hc {

class RequestLayer;

// The newer desktop version the service offers.
struct VersionInfo {
    bool hasUpdate = false;
    bool isForceUpdate = false;
    QString latestVersion;
    qint64 versionCode = 0;
    QString downloadUrl;
    QString updateContent;

    static VersionInfo fromJson(const QJsonObject& data);
};

// GET /profile/check-version without the access token. Fails with "版本检查失败: {reason}".
QCoro::Task<Result<VersionInfo>> checkVersion(RequestLayer& requests, QString platform,
                                              int versionCode, QString appType);

} // namespace hc
