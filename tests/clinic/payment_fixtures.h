#pragma once

#include "core/async.h"
#include "core/desktop_operations.h"
#include "core/storage_keys.h"
#include "support/test_context.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace hc::test {

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> wrappedTask(QCoro::Task<T> task) {
    co_return co_await std::move(task);
}
} // namespace detail

// QCoro::waitFor for results without a default value.
template <typename T> T settled(QCoro::Task<T> task) {
    return *QCoro::waitFor(detail::wrappedTask(std::move(task)));
}

template <typename Context> void signInPayments(Context& context) {
    context.preferences().set(storageKeys::token,
                              makeToken(context.clock().nowMs() / 1000 + 7 * 24 * 3600));
}

// What a single-shot timer does when its time comes, without waiting for it.
inline void fire(const QTimer& timer) {
    auto& running = const_cast<QTimer&>(timer);
    running.stop();
    QMetaObject::invokeMethod(&running, "timeout");
}

inline QJsonObject sentBody(const FakeTransport& transport, const QByteArray& method,
                            const QString& path) {
    const HttpRequest* request = transport.last(method, path);
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

// Replies that stay until they are replaced, for screens that ask the same route many times.
class StandingReplies {
public:
    explicit StandingReplies(FakeTransport& transport) {
        transport.setFallback([this](const HttpRequest& request) {
            return m_replies.value(
                keyOf(request.method, FakeTransport::pathOf(request.url)),
                FakeTransport::envelope(QJsonValue(), 404, QStringLiteral("no")));
        });
    }
    void set(const QByteArray& method, const QString& path, FakeTransport::Reply reply) {
        m_replies.insert(keyOf(method, path), std::move(reply));
    }

private:
    static QString keyOf(const QByteArray& method, const QString& path) {
        return QString::fromLatin1(method) + u' ' + path;
    }
    QHash<QString, FakeTransport::Reply> m_replies;
};

// A small real PNG as a data address.
inline QString pngDataAddress() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The desktop as tests see it: every request is written down and answered as set.
class FakeDesktop final : public DesktopOperations {
public:
    struct Save {
        QByteArray bytes;
        QString name;
        QString title;
    };

    QStringList opened;
    QStringList copied;
    QStringList folders;
    QList<Save> saves;
    Status openAnswer = okStatus();
    Status copyAnswer = okStatus();
    Result<bool> saveAnswer = Result<bool>::ok(true);
    std::shared_ptr<Notifier> saveGate; // when set, the save dialog stays open until it fires

    QCoro::Task<Status> openExternal(QString address) override {
        opened.append(address);
        co_return openAnswer;
    }
    QCoro::Task<Status> copyText(QString text) override {
        copied.append(text);
        co_return copyAnswer;
    }
    QCoro::Task<Status> openFolder(QString folder) override {
        folders.append(folder);
        co_return openAnswer;
    }
    QCoro::Task<Result<bool>> savePngImage(QByteArray bytes, QString defaultName,
                                           QString title) override {
        saves.append({bytes, defaultName, title});
        if (saveGate)
            co_await nextEmission(saveGate.get(), &Notifier::fired);
        co_return saveAnswer;
    }
};

} // namespace hc::test
