#pragma once

#include "core/async.h"
#include "update/update_service.h"
#include "update/version_info.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace hc {

class Clock;
class PreferenceStore;

enum class UpdateStatus { Idle, Checking, Available, Downloading, Launching, Launched, Error };

// The share downloaded as a whole percentage: limited to 0…100 and rounded to the nearest.
int downloadPercent(double progress);

// What a check by hand tells the settings page.
struct ManualCheckResult {
    QString type; // "success" or "error"
    QString message;
};

// The `update` store: the phase of the self-update, the version on offer and the prompt's
// visibility, with every operation the root, the settings page and the prompt use.
class UpdateStore : public QObject {
    Q_OBJECT
public:
    UpdateStore(UpdateService& service, PreferenceStore& preferences, const Clock& clock,
                const QString& platformId, QObject* parent = nullptr);

    UpdateStatus status() const { return m_status; }
    const std::optional<VersionInfo>& versionInfo() const { return m_versionInfo; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    double downloadProgress() const { return m_downloadProgress; }
    bool dialogVisible() const { return m_dialogVisible; }
    bool hasUpdate() const { return m_versionInfo && m_versionInfo->hasUpdate; }
    bool isForceUpdate() const { return m_versionInfo && m_versionInfo->isForceUpdate; }
    bool downloadRunning() const { return m_download != nullptr; }
    bool checkInFlight() const { return m_check.inFlight(); }
    QString ignoredVersionKey() const { return m_ignoredVersionKey; }

    void setDialogVisible(bool visible);

    QCoro::Task<> checkOnStartup();
    QCoro::Task<std::optional<ManualCheckResult>> checkManually();
    QCoro::Task<> startUpdate();
    QCoro::Task<> relaunchInstaller();
    void cancelDownload();
    void ignoreThisVersion();
    void remindLater();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> checkOnce();
    QCoro::Task<bool> runCheck();
    bool busy() const; // a check, a download or a launch keeps new work out
    void recordError(const QString& text);
    void storeCheckTime();
    bool ignoredMatches(qint64 versionCode) const;
    void setStatus(UpdateStatus status);
    void onProgress(const std::shared_ptr<AbortHandle>& handle, qint64 received, qint64 total);

    UpdateService& m_service;
    PreferenceStore& m_preferences;
    const Clock& m_clock;
    QString m_ignoredVersionKey;
    UpdateStatus m_status = UpdateStatus::Idle;
    std::optional<VersionInfo> m_versionInfo;
    std::optional<QString> m_errorMessage;
    double m_downloadProgress = 0;
    bool m_dialogVisible = false;
    std::shared_ptr<AbortHandle> m_download;
    SharedTask<bool> m_check;
};

} // namespace hc
