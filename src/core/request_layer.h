#pragma once

#include "core/transport.h"
#include "core/url.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace hc {

class Clock;
class PreferenceStore;

struct RequestOptions {
    Query query;
    std::optional<QJsonValue> data; // sent as the JSON body; no body when absent
    std::optional<HeaderList> headers;
    bool authenticated = false;
    int timeoutMs = 30000;
};

struct RawReply {
    int status = 0;
    std::optional<QJsonValue> json;
    QString text;
};

// A RawReply, or the failure of the exchange: TimeoutError ("timeout") or the transport's text.
struct RawOutcome {
    enum class Kind { Replied, TimedOut, Failed };
    Kind kind = Kind::Failed;
    RawReply reply;
    QString failure;

    bool isReply() const { return kind == Kind::Replied; }
    bool isTimeout() const { return kind == Kind::TimedOut; }
};

struct ImageData {
    QByteArray bytes;
    QString contentType;
};

std::optional<QJsonValue> parseJsonOrNull(const QString& text);

// The single road to the service: builds the address, attaches and refreshes the token, bounds the
// call by its time limit and drops replies that belong to a sign-in that has since ended.
class RequestLayer {
public:
    using UnauthorizedHandler = std::function<void()>;
    using RefreshHandler = std::function<QCoro::Task<>()>;

    RequestLayer(Transport& transport, PreferenceStore& preferences, const Clock& clock,
                 QString apiBase, bool demoMode);

    QCoro::Task<RawOutcome> requestRaw(QByteArray method, QString path, RequestOptions options);
    QCoro::Task<std::optional<ImageData>> fetchImage(QString address, int timeoutMs = 5000);

    std::optional<QString> currentToken() const;
    HeaderList authHeaders() const;

    int loginGeneration() const { return m_loginGeneration; }
    void bumpLoginGeneration() { ++m_loginGeneration; }
    void setUnauthorizedHandler(UnauthorizedHandler handler);
    void setRefreshHandler(RefreshHandler handler);

    const QString& apiBase() const { return m_apiBase; }
    const Clock& clock() const { return m_clock; }
    PreferenceStore& preferences() { return m_preferences; }

private:
    QCoro::Task<> ensureFreshToken();
    std::optional<QString> storedUserId() const;
    void discardSignIn();

    Transport& m_transport;
    PreferenceStore& m_preferences;
    const Clock& m_clock;
    QString m_apiBase;
    bool m_demoMode;
    int m_loginGeneration = 0;
    UnauthorizedHandler m_unauthorizedHandler;
    RefreshHandler m_refreshHandler;
};

} // namespace hc

Q_DECLARE_METATYPE(hc::RawOutcome)
