#include "settings/profile_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/strict_reply.h"

namespace hc {

namespace {

QCoro::Task<RawOutcome> fetchProfile(RequestLayer& requests) {
    RequestOptions options;
    options.authenticated = true;
    return requests.requestRaw("GET", QStringLiteral("/profile"), std::move(options));
}

// Why the profile could not be read, as the doctor is told.
QString failureReason(const RawOutcome& outcome) {
    if (!outcome.isReply())
        return outcome.failure;
    if (outcome.reply.status != 200)
        return QStringLiteral("网络请求失败: %1").arg(outcome.reply.status);
    return replyMessage(outcome).value_or(QStringLiteral("获取个人档案失败"));
}

QJsonObject changesBody(const ProfileChanges& changes) {
    QJsonObject body{{QStringLiteral("user_id"), static_cast<double>(changes.userId)}};
    const auto put = [&body](const QString& key, const std::optional<QString>& value) {
        if (value)
            body.insert(key, *value);
    };
    put(QStringLiteral("doctor_name"), changes.doctorName);
    put(QStringLiteral("title"), changes.title);
    put(QStringLiteral("department"), changes.department);
    put(QStringLiteral("avatar"), changes.avatar);
    put(QStringLiteral("bio"), changes.bio);
    return body;
}

} // namespace

ProfileService::ProfileService(ServiceClient& client, const Clock& clock)
    : m_client(client), m_clock(clock) {}

QCoro::Task<Result<DoctorProfile>> ProfileService::getProfile() {
    const RawOutcome outcome = co_await fetchProfile(m_client.requests());
    if (isStrictSuccess(outcome))
        co_return Result<DoctorProfile>::ok(
            DoctorProfile::fromJson(replyBody(outcome).value(u"data"), m_clock));
    co_return Result<DoctorProfile>::fail(QStringLiteral("获取个人档案失败: ") +
                                          failureReason(outcome));
}

QCoro::Task<Status> ProfileService::updateProfile(ProfileChanges changes) {
    const ServiceResult result =
        co_await m_client.put(QStringLiteral("/profile"), changesBody(changes));
    if (result.success && result.code == 200)
        co_return okStatus();
    co_return Status::fail(QStringLiteral("更新个人信息失败: ") + result.message);
}

int ProfileService::signInGeneration() const {
    return m_client.requests().loginGeneration();
}

} // namespace hc
