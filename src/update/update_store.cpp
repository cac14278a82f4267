#include "update/update_store.h"

#include "core/clock.h"
#include "core/coerce.h"
#include "core/diagnostic_trail.h"
#include "core/preference_store.h"
#include "core/storage_keys.h"

#include <QPointer>

#include <cmath>

namespace hc {

int downloadPercent(double progress) {
    if (!std::isfinite(progress))
        return 0;
    return static_cast<int>(std::lround(std::clamp(progress * 100, 0.0, 100.0)));
}

UpdateStore::UpdateStore(UpdateService& service, PreferenceStore& preferences, const Clock& clock,
                         const QString& platformId, QObject* parent)
    : QObject(parent), m_service(service), m_preferences(preferences), m_clock(clock),
      m_ignoredVersionKey(storageKeys::ignoredVersionPrefix + platformId + u"_doctor") {}

void UpdateStore::setDialogVisible(bool visible) {
    if (m_dialogVisible == visible)
        return;
    m_dialogVisible = visible;
    Q_EMIT changed();
}

void UpdateStore::setStatus(UpdateStatus status) {
    m_status = status;
    Q_EMIT changed();
}

bool UpdateStore::busy() const {
    return m_download || m_status == UpdateStatus::Launching;
}

void UpdateStore::recordError(const QString& text) {
    QString message = text;
    if (message.startsWith(u"Error: "))
        message.remove(0, 7);
    if (message.startsWith(u"Exception: "))
        message.remove(0, 11);
    m_errorMessage = message;
    setStatus(UpdateStatus::Error);
}

void UpdateStore::storeCheckTime() {
    if (m_status != UpdateStatus::Error)
        m_preferences.set(storageKeys::lastUpdateCheck, QString::number(m_clock.nowMs()));
}

// No stored text counts as 0; a text that is no number never matches.
bool UpdateStore::ignoredMatches(qint64 versionCode) const {
    const QString stored = m_preferences.get(m_ignoredVersionKey).value_or(QString());
    const std::optional<double> number =
        stored.trimmed().isEmpty() ? std::optional<double>(0) : readDecimalText(stored);
    return number && *number == static_cast<double>(versionCode);
}

QCoro::Task<bool> UpdateStore::runCheck() {
    QPointer<UpdateStore> self(this);
    m_errorMessage.reset();
    setStatus(UpdateStatus::Checking);
    const Result<VersionInfo> answer = co_await m_service.checkForUpdate();
    trail::updateCheck(!answer                    ? u"failed: " + answer.error()
                       : answer.value().hasUpdate ? u"available " + answer.value().latestVersion
                                                  : QStringLiteral("up to date"));
    if (!self)
        co_return false;
    if (!answer) {
        recordError(answer.error());
        co_return false;
    }
    m_downloadProgress = 0;
    if (answer.value().hasUpdate) {
        m_versionInfo = answer.value();
        setStatus(UpdateStatus::Available);
    } else {
        m_versionInfo.reset();
        setStatus(UpdateStatus::Idle);
    }
    co_return true;
}

QCoro::Task<bool> UpdateStore::checkOnce() {
    return m_check.join([this] { return runCheck(); });
}

QCoro::Task<> UpdateStore::checkOnStartup() {
    QPointer<UpdateStore> self(this);
    if (m_dialogVisible || busy())
        co_return;
    co_await checkOnce();
    if (!self)
        co_return;
    storeCheckTime();
    if (m_status == UpdateStatus::Available && m_versionInfo &&
        (m_versionInfo->isForceUpdate || !ignoredMatches(m_versionInfo->versionCode)))
        setDialogVisible(true);
}

QCoro::Task<std::optional<ManualCheckResult>> UpdateStore::checkManually() {
    QPointer<UpdateStore> self(this);
    if (m_dialogVisible || busy())
        co_return std::nullopt;
    co_await checkOnce();
    if (!self)
        co_return std::nullopt;
    storeCheckTime();
    if (m_status == UpdateStatus::Available && hasUpdate()) {
        setDialogVisible(true); // a skipped version is offered again
        co_return std::nullopt;
    }
    if (m_status == UpdateStatus::Error)
        co_return ManualCheckResult{QStringLiteral("error"),
                                    u"检查更新失败：" + m_errorMessage.value_or(QStringLiteral(
                                                            "检查更新失败，请稍后重试"))};
    co_return ManualCheckResult{QStringLiteral("success"), QStringLiteral("当前已是最新版本")};
}

void UpdateStore::onProgress(const std::shared_ptr<AbortHandle>& handle, qint64 received,
                             qint64 total) {
    if (handle->isAborted() || total <= 0)
        return;
    m_downloadProgress = static_cast<double>(received) / static_cast<double>(total);
    Q_EMIT changed();
}

QCoro::Task<> UpdateStore::startUpdate() {
    QPointer<UpdateStore> self(this);
    if (m_check.inFlight() || busy())
        co_return;
    if (!m_versionInfo) {
        recordError(QStringLiteral("当前没有可用的更新信息"));
        co_return;
    }
    if (m_versionInfo->downloadUrl.trimmed().isEmpty()) {
        recordError(QStringLiteral("下载链接为空，请先在后台配置桌面端安装包地址"));
        co_return;
    }
    const auto handle = std::make_shared<AbortHandle>();
    m_download = handle;
    m_errorMessage.reset();
    m_downloadProgress = 0;
    setStatus(UpdateStatus::Downloading);
    const QString version = m_versionInfo->latestVersion;
    auto download = m_service.downloadInstaller(
        m_versionInfo->downloadUrl,
        [self, handle](qint64 received, qint64 total) {
            if (self)
                self->onProgress(handle, received, total);
        },
        handle);
    const DownloadOutcome outcome = co_await std::move(download);
    if (!self)
        co_return;
    if (outcome.kind == DownloadOutcome::Kind::Downloaded) {
        if (handle->isAborted()) {
            auto removal = m_service.deleteInstaller(outcome.text);
            co_await std::move(removal);
        } else {
            m_downloadProgress = 1;
            setStatus(UpdateStatus::Launching);
            auto launch = m_service.launchInstaller(outcome.text, version);
            const Status launched = co_await std::move(launch);
            if (!self)
                co_return;
            if (launched)
                setStatus(UpdateStatus::Launched); // the shell is ending the workstation now
            else if (!handle->isAborted())
                recordError(launched.error());
        }
    } else if (outcome.kind == DownloadOutcome::Kind::Failed && !handle->isAborted()) {
        recordError(outcome.text);
    } else {
        setStatus(UpdateStatus::Available);
    }
    if (!self)
        co_return;
    m_download.reset();
    if (handle->isAborted())
        setStatus(UpdateStatus::Available);
    else
        Q_EMIT changed();
}

QCoro::Task<> UpdateStore::relaunchInstaller() {
    QPointer<UpdateStore> self(this);
    if (m_check.inFlight() || busy())
        co_return;
    co_await checkOnce();
    if (!self || m_status == UpdateStatus::Error)
        co_return;
    if (hasUpdate())
        co_await startUpdate(); // a fresh download: an earlier file is not reused
    else
        setDialogVisible(false);
}

void UpdateStore::cancelDownload() {
    if (m_status != UpdateStatus::Downloading || !m_download)
        return;
    m_download->abort();
    m_downloadProgress = 0;
    Q_EMIT changed();
}

void UpdateStore::ignoreThisVersion() {
    if (!m_versionInfo || m_versionInfo->isForceUpdate)
        return;
    m_preferences.set(m_ignoredVersionKey, QString::number(m_versionInfo->versionCode));
    m_versionInfo.reset();
    m_downloadProgress = 0;
    setStatus(UpdateStatus::Idle);
}

void UpdateStore::remindLater() {
    if (isForceUpdate())
        return;
    m_versionInfo.reset();
    m_downloadProgress = 0;
    setStatus(UpdateStatus::Idle);
}

} // namespace hc
