#pragma once

#include "shell/updater/byte_source.h"

#include <QByteArray>
#include <QList>

namespace hc {

// True when the PE file carries an Authenticode signature (PKCS#7 SignedData in its certificate
// table) whose signed digest is the digest of this very file, whose signature verifies with its
// signer certificate, and whose signer's public key is pinned: the SHA-256 of the signer's
// SubjectPublicKeyInfo equals one of `pinnedKeys` (32 raw bytes each). The certificate chain is
// not consulted; the pin alone decides who may publish an installer.
bool signedByPinnedKey(ByteSource& file, const QList<QByteArray>& pinnedKeys);

} // namespace hc
