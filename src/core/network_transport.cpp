#include "core/network_transport.h"

#include "core/system_proxy.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace hc {

NetworkTransport::NetworkTransport(HostPolicy policy) : m_policy(std::move(policy)) {}

NetworkTransport::~NetworkTransport() {
    delete m_manager;
}

// Made at the first request, so that the network stack (TLS back end, proxy look-up) starts only
// when something is sent, not while the first window is being drawn.
QNetworkAccessManager& NetworkTransport::manager() {
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        useSystemProxies(*m_manager);
    }
    return *m_manager;
}

void NetworkTransport::addTrustedCertificates(const QList<QSslCertificate>& certificates) {
    m_extraTrusted += certificates;
}

QCoro::Task<TransportOutcome> NetworkTransport::send(HttpRequest request) {
    const QUrl url(request.url);
    if (!m_policy.allows(url))
        co_return TransportOutcome::failed(QStringLiteral("address not permitted: ") +
                                           url.scheme() + u"://" + url.host());

    QNetworkRequest netRequest(url);
    for (const auto& [name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::UserVerifiedRedirectPolicy);
    netRequest.setMaximumRedirectsAllowed(5);
    if (!m_extraTrusted.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_extraTrusted);
        netRequest.setSslConfiguration(ssl);
    }

    QNetworkReply* reply =
        request.body ? manager().sendCustomRequest(netRequest, request.method, *request.body)
                     : manager().sendCustomRequest(netRequest, request.method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
        r->disconnect();
        r->deleteLater();
    });

    bool timedOut = false;
    bool redirectRefused = false;
    bool tooLarge = false;
    HttpReply result;
    // Drained as it arrives, so that an endless or huge body is stopped at the limit instead of
    // being held whole.
    const auto take = [&, reply] {
        const QByteArray piece = reply->readAll();
        if (tooLarge)
            return;
        if (result.body.size() + piece.size() > request.maxBodyBytes) {
            tooLarge = true;
            result.body.clear();
            reply->abort();
            return;
        }
        result.body += piece;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&, reply](const QUrl& target) {
        if (target.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
            m_policy.allows(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            redirectRefused = true;
            reply->abort();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&, reply] {
        timedOut = true;
        reply->abort();
    });
    if (request.timeoutMs > 0)
        timer.start(request.timeoutMs);

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    take();
    timer.stop();

    if (timedOut)
        co_return TransportOutcome::timedOut();
    if (tooLarge)
        co_return TransportOutcome::failed(QStringLiteral("服务器返回的内容过大，已停止接收"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (redirectRefused || !status.isValid() ||
        reply->error() == QNetworkReply::InsecureRedirectError ||
        reply->error() == QNetworkReply::TooManyRedirectsError)
        co_return TransportOutcome::failed(redirectRefused ? QStringLiteral("redirect refused")
                                                           : reply->errorString());
    result.status = status.toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return TransportOutcome::replied(std::move(result));
}

} // namespace hc
