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

} // namespace hc
