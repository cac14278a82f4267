#include "core/sealed_box.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace hc::sealedBox {

namespace {

constexpr char version = 1;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data) {
    return reinterpret_cast<unsigned char*>(data.data());
}

} // namespace

QByteArray randomKey() {
    QByteArray key(keySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(key), keySize) != 1)
        return {};
    return key;
}

QByteArray seal(const QByteArray& key, const QByteArray& plain, const QByteArray& bound) {
    if (key.size() != keySize)
        return {};
    QByteArray nonce(nonceSize, Qt::Uninitialized);
    if (RAND_bytes(bytes(nonce), nonceSize) != 1)
        return {};
    const CipherContext context = newContext();
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) ==
            1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(bound), int(bound.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), bytes(cipher), &written, bytes(plain),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), bytes(cipher) + written, &finalWritten) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) == 1;
    if (!ok)
        return {};
    cipher.truncate(written + finalWritten);
    QByteArray sealed(1, version);
    sealed.append(nonce).append(cipher).append(tag);
    return sealed;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed,
                               const QByteArray& bound) {
    if (key.size() != keySize || sealed.size() < 1 + nonceSize + tagSize || sealed.at(0) != version)
        return std::nullopt;
    const QByteArray nonce = sealed.mid(1, nonceSize);
    const QByteArray cipher = sealed.mid(1 + nonceSize, sealed.size() - 1 - nonceSize - tagSize);
    QByteArray tag = sealed.right(tagSize);
    const CipherContext context = newContext();
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) ==
            1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(bound), int(bound.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), bytes(plain), &written, bytes(cipher),
                          int(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
        // The tag is checked here: any changed byte fails.
        EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &finalWritten) == 1;
    if (!ok)
        return std::nullopt;
    plain.truncate(written + finalWritten);
    return plain;
}

} // namespace hc::sealedBox
