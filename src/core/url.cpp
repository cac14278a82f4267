#include "core/url.h"

#include "core/coerce.h"

#include <QUrl>

namespace hc {

namespace {

QString formComponent(const QString& text) {
    QByteArray encoded = QUrl::toPercentEncoding(text, "*", "~");
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

} // namespace

QString formEncode(const Query& query) {
    QStringList parts;
    for (const auto& [name, value] : query) {
        if (!isPresent(value))
            continue;
        parts << formComponent(name) + u'=' + formComponent(toText(value));
    }
    return parts.join(u'&');
}

QString buildUrl(const QString& apiBase, const QString& path, const Query& query) {
    QString url = path.startsWith(u"http") ? path : apiBase + path;
    const QString encoded = formEncode(query);
    if (!encoded.isEmpty())
        url += u'?' + encoded;
    return url;
}

QString encodeSegment(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<QString> httpsAddress(const QJsonValue& value) {
    const std::optional<QString> text = toTextOrNull(value);
    if (!text)
        return std::nullopt;
    QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty())
        return std::nullopt;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.toString(QUrl::FullyEncoded);
}

} // namespace hc
