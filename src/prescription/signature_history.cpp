#include "prescription/signature_history.h"

#include "core/coerce.h"

namespace hc {

QList<StoredSignature> storedSignatures(const QList<QJsonObject>& records) {
    QList<StoredSignature> entries;
    for (const QJsonObject& record : records) {
        const auto id = toWholeOrNull(record.value(u"id"));
        const QString url = toText(record.value(u"image_url")).trimmed();
        if (!id || *id < 1 || url.isEmpty())
            continue;
        entries.append({*id, url});
    }
    return entries;
}

} // namespace hc
