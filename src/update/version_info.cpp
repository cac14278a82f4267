#include "update/version_info.h"

#include "core/coerce.h"
#include "core/request_layer.h"

namespace hc {

VersionInfo VersionInfo::fromJson(const QJsonObject& data) {
    VersionInfo info;
    info.hasUpdate = data.value(u"has_update") == QJsonValue(true);
    info.isForceUpdate = data.value(u"is_force_update") == QJsonValue(true);
    info.latestVersion = toText(data.value(u"latest_version"));
    info.versionCode = toInt(data.value(u"version_code"));
    info.downloadUrl = toText(data.value(u"download_url"));
    info.updateContent = toText(data.value(u"update_content"));
    return info;
}

namespace {

Result<VersionInfo> failed(const QString& reason) {
    return Result<VersionInfo>::fail(u"版本检查失败: " + reason);
}

} // namespace

QCoro::Task<Result<VersionInfo>> checkVersion(RequestLayer& requests, QString platform,
                                              int versionCode, QString appType) {
    RequestOptions options;
    options.query = {{QStringLiteral("platform"), platform},
                     {QStringLiteral("version_code"), QString::number(versionCode)},
                     {QStringLiteral("app_type"), appType}};
    const RawOutcome outcome = co_await requests.requestRaw(
        "GET", QStringLiteral("/profile/check-version"), std::move(options));
    if (!outcome.isReply())
        co_return failed(outcome.failure);
    const RawReply& reply = outcome.reply;
    if (reply.status != 200)
        co_return failed(u"网络请求失败: " + QString::number(reply.status));
    const QJsonObject body = asRecord(reply.json.value_or(QJsonValue()));
    if (toInt(body.value(u"code"), -1) != 200) {
        const QString message = toText(body.value(u"message"));
        co_return failed(message.isEmpty() ? QStringLiteral("版本检查失败") : message);
    }
    const QJsonObject data = asRecord(body.value(u"data"));
    if (!data.value(u"has_update").isBool())
        co_return failed(QStringLiteral("版本接口返回的数据格式异常"));
    co_return Result<VersionInfo>::ok(VersionInfo::fromJson(data));
}

} // namespace hc
