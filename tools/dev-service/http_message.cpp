#include "http_message.h"

#include <QList>

namespace hc::dev {

namespace {

bool isKnownMethod(const QByteArray& method) {
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE";
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpRequestReader::State HttpRequestReader::feed(const QByteArray& bytes) {
    m_buffer.append(bytes);
    if (!m_bodyStart) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_buffer.size() > maxHeaderBytes ? State::TooLarge : State::Incomplete;
        if (const State state = parseHead(headEnd); state != State::Complete)
            return state;
    }
    if (m_buffer.size() - *m_bodyStart < m_contentLength)
        return State::Incomplete;
    m_request.body = m_buffer.mid(*m_bodyStart, m_contentLength);
    return State::Complete;
}

HttpRequestReader::State HttpRequestReader::parseHead(qsizetype headEnd) {
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    m_request.requestLine = lines.first().trimmed();
    const QList<QByteArray> parts = m_request.requestLine.split(' ');
    if (parts.size() != 3 || !isKnownMethod(parts.at(0)) || !parts.at(1).startsWith('/') ||
        !parts.at(2).startsWith("HTTP/1."))
        return State::Malformed;
    m_request.method = parts.at(0);
    m_request.target = parts.at(1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            m_contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || m_contentLength < 0)
                return State::Malformed;
            if (m_contentLength > maxBodyBytes)
                return State::TooLarge;
        }
    }
    m_bodyStart = headEnd + 4;
    return State::Complete;
}

QByteArray httpResponse(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QString loggableLine(const QByteArray& requestLine) {
    QString line = QString::fromUtf8(requestLine.left(2048));
    for (QChar& c : line) {
        if (!c.isPrint())
            c = u'?';
    }
    return line;
}

} // namespace hc::dev
