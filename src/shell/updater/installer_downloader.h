#pragma once

#include "core/result.h"
#include "shell/updater/update_paths.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace hc {

struct DownloadSettings {
    qint64 waitLimitMs = 1'800'000; // per wait: for the response head and for every piece
    int connectTimeoutMs = 30'000;
    int watchIntervalMs = 200; // how soon a cancellation is noticed
    // No installer of the workstation comes near this; a larger body is stopped as it arrives.
    qint64 maxInstallerBytes = qint64(512) << 20;
    // Added to the system's trusted authorities (a test's own server); empty in the product.
    QList<QSslCertificate> extraAuthorities;
};

// The address of an installer: blanks trimmed, read tolerantly (a space or '|' is encoded),
// absolute, HTTPS with a host. Fails with the text the doctor sees.
Result<QUrl> parseInstallerAddress(const QString& text);

// One download of the installer. Lives on a thread of its own: it streams the body piece by piece
// into the partial file, watches every wait for the download number and the time limit, checks
// the file and moves it into place.
class InstallerDownloader : public QObject {
    Q_OBJECT
public:
    InstallerDownloader(QUrl url, quint64 number, UpdatePaths paths, DownloadSettings settings);
    ~InstallerDownloader() override;

public Q_SLOTS:
    void start();
    // Ends the download as cancelled and removes the partial file (the program is ending).
    void abandon();

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    // On success `text` is the installer's path; otherwise "CANCELLED" or the failure text.
    void finished(bool ok, const QString& text);

private:
    void beginWait();
    void watch();
    void onHeadMaybe();
    bool acceptHead();
    void onPiece();
    void onReplyFinished();
    void onRedirected(const QUrl& url);
    bool writePiece(const QByteArray& piece);
    void failTooLarge();
    void complete();
    void fail(const QString& text, bool removePartial = true);
    void finish(bool ok, const QString& text, bool removePartial);
    void closePartial();

    QUrl m_url;
    quint64 m_number;
    UpdatePaths m_paths;
    DownloadSettings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer m_watchTimer;
    QTimer m_connectTimer;
    QElapsedTimer m_waitClock;
    std::FILE* m_partial = nullptr;
    bool m_headAccepted = false;
    bool m_done = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
};

// Runs one download on its own thread; progress goes to `onProgress` on the caller's thread.
QCoro::Task<Result<QString>> downloadInstallerFile(QUrl url, quint64 number, UpdatePaths paths,
                                                   DownloadSettings settings,
                                                   std::function<void(qint64, qint64)> onProgress);

} // namespace hc
