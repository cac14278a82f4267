#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace hc {

// Query entries in the order given; absent and null values are left out.
using Query = QList<std::pair<QString, QJsonValue>>;

// application/x-www-form-urlencoded: space as "+", everything but A–Z a–z 0–9 * - . _ escaped.
QString formEncode(const Query& query);
// A path that begins with "http" is an absolute address and is taken unchanged.
QString buildUrl(const QString& apiBase, const QString& path, const Query& query = {});
// One path segment, percent-encoded so that "/" or "?" inside a value stays inside it.
QString encodeSegment(const QString& value);
// An https address with a host, in normalised form, for the browser to open; nothing otherwise.
std::optional<QString> httpsAddress(const QJsonValue& value);

} // namespace hc
