#include "core/image_url.h"

#include <QRegularExpression>
#include <QUrl>

namespace hc {

QString resolveImageUrl(const QString& address, const QString& apiHost) {
    static const QRegularExpression backslashes(QStringLiteral("\\\\+"));
    QString text = address.trimmed();
    text.replace(backslashes, QStringLiteral("/"));
    if (text.isEmpty() || text.startsWith(u"http://") || text.startsWith(u"https://") ||
        text.startsWith(u"data:"))
        return text;
    if (text.startsWith(u"//"))
        return QStringLiteral("https:") + text;
    QString host = apiHost;
    while (host.endsWith(u'/'))
        host.chop(1);
    return text.startsWith(u'/') ? QString(host + text) : QString(host + u'/' + text);
}

bool isDataAddress(const QString& address) {
    return address.trimmed().startsWith(u"data:", Qt::CaseInsensitive);
}

std::optional<QByteArray> decodeDataAddress(const QString& address) {
    const QString text = address.trimmed();
    if (!isDataAddress(text))
        return std::nullopt;
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString header = text.mid(5, comma - 5);
    const QByteArray payload = text.mid(comma + 1).toLatin1();
    if (!header.endsWith(u";base64", Qt::CaseInsensitive))
        return QByteArray::fromPercentEncoding(payload);
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace hc
