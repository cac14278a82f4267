#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Picture addresses as the service stores them: relative to its host, protocol-relative, absolute,
// or the picture itself as a data address.
namespace hc {

// Runs of backslashes become "/"; an empty, http(s) or data address stays as it is, "//host/…"
// becomes https, and anything else is put under apiHost (scheme and host, no trailing "/").
QString resolveImageUrl(const QString& address, const QString& apiHost);

bool isDataAddress(const QString& address);
// The bytes a "data:" address carries (Base64 or percent-encoded); nothing when it is not a
// readable data address.
std::optional<QByteArray> decodeDataAddress(const QString& address);

} // namespace hc
