#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace hc::dev {

// One HTTP/1.1 request read from a connection.
struct HttpRequestMessage {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray requestLine;
    QByteArray body;
};

// Reads requests from the bytes of one connection as they arrive. Sizes are bounded, so a peer
// cannot make the service hold unbounded data.
class HttpRequestReader {
public:
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 32 * 1024 * 1024;

    enum class State { Incomplete, Complete, Malformed, TooLarge };

    State feed(const QByteArray& bytes);
    const HttpRequestMessage& request() const { return m_request; }

private:
    State parseHead(qsizetype headEnd);

    QByteArray m_buffer;
    HttpRequestMessage m_request;
    std::optional<qsizetype> m_bodyStart;
    qsizetype m_contentLength = 0;
};

QByteArray httpResponse(int status, const QByteArray& body);
// The request line as it may appear in the log: printable characters only.
QString loggableLine(const QByteArray& requestLine);

} // namespace hc::dev
