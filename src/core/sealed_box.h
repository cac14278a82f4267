#pragma once

#include <QByteArray>

#include <optional>

namespace hc::sealedBox {

// Authenticated encryption (AES-256-GCM) of small records kept on disk. A sealed record is
// version, nonce, cipher text and tag; `bound` is authenticated but not stored, so a record opens
// only under the same binding (for example the doctor it belongs to).
inline constexpr int keySize = 32;

// A fresh random key from the system's generator; empty when the generator failed.
QByteArray randomKey();
// Empty when the key has the wrong size or the cipher failed.
QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& bound);
// Nothing when the record was changed, belongs to another binding or key, or is malformed.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed,
                               const QByteArray& bound);

} // namespace hc::sealedBox
