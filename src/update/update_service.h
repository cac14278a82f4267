#pragma once

#include "core/result.h"
#include "update/version_info.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace hc {

class RequestLayer;
class ShellCommands;
struct BuildSettings;

// The abort signal of one download. Aborting is final and reported once.
class AbortHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isAborted() const { return m_aborted; }
    void abort();

Q_SIGNALS:
    void aborted();

private:
    bool m_aborted = false;
};

// How a download ended. A cancelled download (DownloadCancelledError) is never shown.
struct DownloadOutcome {
    enum class Kind { Downloaded, Cancelled, Failed };
    Kind kind = Kind::Failed;
    QString text; // the installer's path, or the failure text

    static DownloadOutcome downloaded(QString path) { return {Kind::Downloaded, std::move(path)}; }
    static DownloadOutcome cancelled();
    static DownloadOutcome failed(QString text) { return {Kind::Failed, std::move(text)}; }
};

inline constexpr QStringView downloadCancelledText = u"安装包下载已取消";
inline constexpr QStringView installUnsupportedText = u"应用内下载安装仅支持 Windows";

// The interface's side of the self-update: the version check and the installer commands.
class UpdateService {
public:
    using ProgressListener = std::function<void(qint64 received, qint64 total)>;

    // `installSupported` is false where the installer cannot run (it is a Windows program).
    UpdateService(RequestLayer& requests, ShellCommands& commands, const BuildSettings& settings,
                  bool installSupported);

    static bool installSupportedHere();

    QCoro::Task<Result<VersionInfo>> checkForUpdate();
    QCoro::Task<DownloadOutcome> downloadInstaller(QString url, ProgressListener onProgress,
                                                   std::shared_ptr<AbortHandle> abort);
    QCoro::Task<Status> launchInstaller(QString path, QString expectedVersion);
    QCoro::Task<> deleteInstaller(QString path);

private:
    RequestLayer& m_requests;
    ShellCommands& m_commands;
    QString m_platform;
    int m_versionCode;
    bool m_installSupported;
};

} // namespace hc
