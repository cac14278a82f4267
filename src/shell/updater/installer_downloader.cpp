#include "shell/updater/installer_downloader.h"

#include "core/async.h"
#include "core/system_proxy.h"
#include "shell/updater/download_generation.h"
#include "shell/updater/installer_checks.h"
#include "shell/updater/os_error.h"
#include "shell/updater/updater_texts.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QThread>

#include <cerrno>
#include <filesystem>

namespace hc {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString downloadFailure(const QString& cause) {
    return updaterText::downloadFailed + cause;
}

std::FILE* openForWriting(const QString& path) {
#ifdef Q_OS_WIN
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"wb");
#else
    return std::fopen(path.toLocal8Bit().constData(), "wb");
#endif
}

QString errnoText() {
    return osErrorText(std::error_code(errno, std::generic_category()));
}

} // namespace

Result<QUrl> parseInstallerAddress(const QString& text) {
    // Tolerant: a space or a '|' in a published address is encoded, not refused.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return Result<QUrl>::fail(updaterText::badAddress.toString());
    if (url.scheme() != u"https" || url.host().isEmpty())
        return Result<QUrl>::fail(updaterText::httpsOnly.toString());
    return Result<QUrl>::ok(url);
}

InstallerDownloader::InstallerDownloader(QUrl url, quint64 number, UpdatePaths paths,
                                         DownloadSettings settings)
    : m_url(std::move(url)), m_number(number), m_paths(std::move(paths)),
      m_settings(std::move(settings)), m_watchTimer(this), m_connectTimer(this) {
    m_watchTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    connect(&m_watchTimer, &QTimer::timeout, this, &InstallerDownloader::watch);
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { fail(downloadFailure(updaterText::networkTimeout.toString())); });
}

InstallerDownloader::~InstallerDownloader() {
    closePartial();
}

void InstallerDownloader::start() {
    std::error_code error;
    std::filesystem::create_directories(fsPath(m_paths.updateDir), error);
    if (error) {
        finish(false, downloadFailure(osErrorText(error)), false);
        return;
    }
    std::filesystem::remove(fsPath(m_paths.partialPath), error); // a missing file is fine

    m_network = new QNetworkAccessManager(this);
    useSystemProxies(*m_network);
    QNetworkRequest request(m_url);
    // Redirects are followed only to HTTPS addresses; see onRedirected.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // The bytes written are the bytes the server declared.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!m_settings.extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_settings.extraAuthorities);
        request.setSslConfiguration(tls);
    }
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(1 << 20); // the body never piles up in memory
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &InstallerDownloader::onHeadMaybe);
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownloader::onPiece);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownloader::onReplyFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &InstallerDownloader::onRedirected);
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { m_connectTimer.start(m_settings.connectTimeoutMs); });
    connect(m_reply, &QNetworkReply::requestSent, &m_connectTimer, &QTimer::stop);
    m_connectTimer.start(m_settings.connectTimeoutMs);
    beginWait();
}

void InstallerDownloader::beginWait() {
    m_waitClock.start();
    m_watchTimer.start(0);
}

// The watcher of the current wait: the download number first, then the time left.
void InstallerDownloader::watch() {
    if (m_done)
        return;
    if (downloadGeneration().load() != m_number) {
        finish(false, updaterText::cancelled.toString(), true);
        return;
    }
    const qint64 left = m_settings.waitLimitMs - m_waitClock.elapsed();
    if (left <= 0) {
        fail(downloadFailure(updaterText::networkTimeout.toString()));
        return;
    }
    m_watchTimer.start(static_cast<int>(std::min<qint64>(left, m_settings.watchIntervalMs)));
}

void InstallerDownloader::onHeadMaybe() {
    m_connectTimer.stop(); // the server answers: the connection stands
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect's head is not the answer; the followed request brings its own.
    if (status.isValid() && (status.toInt() < 300 || status.toInt() >= 400))
        acceptHead();
}

// The answer's head: the status must be exactly 200; then the partial file is created.
bool InstallerDownloader::acceptHead() {
    if (m_headAccepted || m_done)
        return m_headAccepted;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail(downloadFailure(updaterText::serverStatus + QString::number(status)));
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_total = length.isValid() ? std::max<qint64>(length.toLongLong(), 0) : 0;
    if (m_total > m_settings.maxInstallerBytes) {
        failTooLarge();
        return false;
    }
    m_partial = openForWriting(m_paths.partialPath);
    if (!m_partial) {
        fail(downloadFailure(errnoText()));
        return false;
    }
    m_headAccepted = true;
    beginWait();
    return true;
}

void InstallerDownloader::onPiece() {
    m_connectTimer.stop();
    if (m_done || !acceptHead())
        return;
    const QByteArray piece = m_reply->readAll();
    if (piece.isEmpty() || !writePiece(piece))
        return;
    beginWait();
}

void InstallerDownloader::failTooLarge() {
    fail(downloadFailure(updaterText::tooLarge.toString().arg(m_settings.maxInstallerBytes >> 20)));
}

bool InstallerDownloader::writePiece(const QByteArray& piece) {
    if (m_received + piece.size() > m_settings.maxInstallerBytes) {
        failTooLarge();
        return false;
    }
    if (std::fwrite(piece.constData(), 1, static_cast<size_t>(piece.size()), m_partial) !=
        static_cast<size_t>(piece.size())) {
        fail(downloadFailure(errnoText()));
        return false;
    }
    m_received += piece.size();
    Q_EMIT progress(m_received, m_total);
    return true;
}

void InstallerDownloader::onRedirected(const QUrl& url) {
    if (url.scheme() != u"https") {
        fail(downloadFailure(updaterText::networkFailure.toString()));
        return;
    }
    Q_EMIT m_reply->redirectAllowed();
}

void InstallerDownloader::onReplyFinished() {
    if (m_done)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = status.isValid() && status.toInt() != 0;
    if (m_reply->error() != QNetworkReply::NoError && !(answered && status.toInt() != 200)) {
        const bool timedOut = m_reply->error() == QNetworkReply::TimeoutError;
        fail(downloadFailure(
            (timedOut ? updaterText::networkTimeout : updaterText::networkFailure).toString()));
        return;
    }
    if (!acceptHead())
        return;
    const QByteArray rest = m_reply->readAll();
    if (!rest.isEmpty() && !writePiece(rest))
        return;
    complete();
}

// The body is in: close the file, check it and move it into place.
void InstallerDownloader::complete() {
    const bool closed = std::fclose(m_partial) == 0;
    m_partial = nullptr;
    if (!closed) {
        fail(downloadFailure(errnoText()));
        return;
    }
    if (const Status check = quickInstallerCheck(m_paths.partialPath); !check) {
        fail(check.error());
        return;
    }
    std::error_code error;
    std::filesystem::remove(fsPath(m_paths.installerPath), error); // a failure shows at the rename
    std::filesystem::rename(fsPath(m_paths.partialPath), fsPath(m_paths.installerPath), error);
    if (error) {
        fail(downloadFailure(osErrorText(error)));
        return;
    }
    finish(true, m_paths.installerPath, false);
}

void InstallerDownloader::abandon() {
    finish(false, updaterText::cancelled.toString(), true);
}

void InstallerDownloader::fail(const QString& text, bool removePartial) {
    finish(false, text, removePartial);
}

void InstallerDownloader::finish(bool ok, const QString& text, bool removePartial) {
    if (m_done)
        return;
    m_done = true;
    m_watchTimer.stop();
    m_connectTimer.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->error() == QNetworkReply::NoError && !m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    closePartial();
    if (removePartial) {
        std::error_code ignored;
        std::filesystem::remove(fsPath(m_paths.partialPath), ignored);
    }
    Q_EMIT finished(ok, text);
}

void InstallerDownloader::closePartial() {
    if (m_partial)
        std::fclose(m_partial);
    m_partial = nullptr;
}

namespace {

// Keeps the download's thread and hears its answer on the caller's thread.
class DownloadRun {
public:
    DownloadRun(InstallerDownloader* worker, std::function<void(qint64, qint64)> onProgress)
        : m_worker(worker) {
        worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::started, worker, &InstallerDownloader::start);
        QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
        QObject::connect(worker, &InstallerDownloader::progress, &m_relay,
                         [onProgress](qint64 received, qint64 total) {
                             if (onProgress)
                                 onProgress(received, total);
                         });
        QObject::connect(
            worker, &InstallerDownloader::finished, &m_relay, [this](bool ok, const QString& text) {
                m_answer = ok ? Result<QString>::ok(text) : Result<QString>::fail(text);
                Q_EMIT m_relay.fired();
            });
        // A program that ends during the download never resumes the waiting coroutine: the
        // download stops here, its partial file goes and the thread is joined before teardown.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &m_relay, [this] { stop(); });
        m_thread.start();
    }
    ~DownloadRun() { stop(); }

    void stop() {
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(m_worker, &InstallerDownloader::abandon,
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QCoro::Task<Result<QString>> answer() {
        if (!m_answer)
            co_await nextEmission(&m_relay, &Notifier::fired);
        co_return *m_answer;
    }

private:
    QThread m_thread;
    InstallerDownloader* m_worker; // deleted on its thread when the thread ends
    Notifier m_relay;
    std::optional<Result<QString>> m_answer;
};

// The downloads under way on this (the GUI) thread. They share the partial file, so a download
// starts only after the one it cancelled has let go of it.
struct RunningDownloads {
    int count = 0;
    Notifier ended;
};

RunningDownloads& runningDownloads() {
    static RunningDownloads running;
    return running;
}

} // namespace

QCoro::Task<Result<QString>> downloadInstallerFile(QUrl url, quint64 number, UpdatePaths paths,
                                                   DownloadSettings settings,
                                                   std::function<void(qint64, qint64)> onProgress) {
    RunningDownloads& running = runningDownloads();
    while (running.count > 0)
        co_await nextEmission(&running.ended, &Notifier::fired);
    if (downloadGeneration().load() != number)
        co_return Result<QString>::fail(updaterText::cancelled.toString());
    ++running.count;
    std::optional<Result<QString>> answer;
    {
        DownloadRun run(
            new InstallerDownloader(std::move(url), number, std::move(paths), std::move(settings)),
            std::move(onProgress));
        answer = co_await run.answer();
    } // the thread is joined here
    --running.count;
    Q_EMIT running.ended.fired();
    co_return *answer;
}

} // namespace hc
