#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace hc {

// A stored signature as the history shows it.
struct StoredSignature {
    qint64 id = 0;
    QString imageUrl;
};

// Entries with a finite id above 0 and a non-blank picture address, in the service's order.
QList<StoredSignature> storedSignatures(const QList<QJsonObject>& records);

} // namespace hc
