#include "shell/updater/installer_signature.h"

#include <QtEndian>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <array>
#include <memory>
#include <optional>

namespace hc {

namespace {

constexpr qint64 maxCertificateTable = 1 << 20; // far beyond any real signature
constexpr qint64 hashChunk = 32768;
constexpr quint16 certificateRevision = 0x0200;
constexpr quint16 certificateTypePkcs7 = 0x0002;
constexpr char indirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";
constexpr char peImageDataOid[] = "1.3.6.1.4.1.311.2.1.15";

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using AlgorithmPtr = std::unique_ptr<X509_ALGOR, Deleter<X509_ALGOR, X509_ALGOR_free>>;

struct SequenceFree {
    void operator()(ASN1_SEQUENCE_ANY* s) const { sk_ASN1_TYPE_pop_free(s, ASN1_TYPE_free); }
};
using SequencePtr = std::unique_ptr<ASN1_SEQUENCE_ANY, SequenceFree>;

struct SignersFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); } // the certificates stay in p7
};
using SignersPtr = std::unique_ptr<STACK_OF(X509), SignersFree>;

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// Where the parts that Authenticode leaves out of the digest lie.
struct SignatureLayout {
    qint64 checksumAt = 0;         // 4 bytes
    qint64 certificateEntryAt = 0; // 8 bytes: the certificate table's directory entry
    qint64 tableAt = 0;            // the certificate table, up to the end of the file
    qint64 tableSize = 0;
};

std::optional<SignatureLayout> layoutOf(ByteSource& file, qint64 fileSize) {
    std::array<char, 64> dos{};
    if (!file.readExact(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const qint64 pe = u32(dos.data() + 0x3c);
    std::array<char, 26> head{};
    if (!file.readExact(pe, head.data(), head.size()) || u32(head.data()) != 0x00004550u)
        return std::nullopt;
    const qint64 optionalSize = u16(head.data() + 20);
    const qint64 optional = pe + 24;
    qint64 countAt = 0;
    switch (u16(head.data() + 24)) {
    case 0x10b: // PE32
        countAt = 92;
        break;
    case 0x20b: // PE32+
        countAt = 108;
        break;
    default:
        return std::nullopt;
    }
    const qint64 entryOffset = countAt + 4 + 4 * 8;
    std::array<char, 4> count{};
    std::array<char, 8> entry{};
    if (entryOffset + 8 > optionalSize ||
        !file.readExact(optional + countAt, count.data(), count.size()) || u32(count.data()) < 5 ||
        !file.readExact(optional + entryOffset, entry.data(), entry.size()))
        return std::nullopt;
    SignatureLayout layout;
    layout.checksumAt = optional + 64;
    layout.certificateEntryAt = optional + entryOffset;
    layout.tableAt = u32(entry.data());
    layout.tableSize = u32(entry.data() + 4);
    // The table closes the file: nothing unsigned may follow it, nor may it overlap the headers.
    if (layout.tableSize < 8 || layout.tableSize > maxCertificateTable || layout.tableAt % 8 != 0 ||
        layout.tableAt < optional + optionalSize || layout.tableAt + layout.tableSize != fileSize)
        return std::nullopt;
    return layout;
}

// The first certificate of the table when it is a PKCS#7 SignedData.
QByteArray signatureBlob(ByteSource& file, const SignatureLayout& layout) {
    QByteArray table(layout.tableSize, Qt::Uninitialized);
    if (!file.readExact(layout.tableAt, table.data(), table.size()))
        return {};
    const qint64 length = u32(table.constData());
    if (length <= 8 || length > table.size() || u16(table.constData() + 4) != certificateRevision ||
        u16(table.constData() + 6) != certificateTypePkcs7)
        return {};
    return table.mid(8, length - 8);
}

// The file's Authenticode digest: everything before the certificate table except the checksum
// and the table's directory entry.
QByteArray fileDigest(ByteSource& file, const SignatureLayout& layout, const EVP_MD* md) {
    const MdContextPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        return {};
    const std::array<std::pair<qint64, qint64>, 3> ranges{{
        {0, layout.checksumAt},
        {layout.checksumAt + 4, layout.certificateEntryAt},
        {layout.certificateEntryAt + 8, layout.tableAt},
    }};
    QByteArray buffer(hashChunk, Qt::Uninitialized);
    for (const auto& [from, to] : ranges) {
        for (qint64 at = from; at < to;) {
            const qint64 length = std::min(hashChunk, to - at);
            if (!file.readExact(at, buffer.data(), length) ||
                EVP_DigestUpdate(context.get(), buffer.constData(), static_cast<size_t>(length)) !=
                    1)
                return {};
            at += length;
        }
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size) !=
        1)
        return {};
    digest.resize(size);
    return digest;
}

QByteArray objectText(const ASN1_OBJECT* object) {
    std::array<char, 128> text{};
    const int length = OBJ_obj2txt(text.data(), text.size(), object, 1);
    return length > 0 && length < int(text.size()) ? QByteArray(text.data(), length) : QByteArray();
}

SequencePtr sequenceOf(const ASN1_TYPE* value) {
    if (!value || value->type != V_ASN1_SEQUENCE)
        return nullptr;
    const unsigned char* p = value->value.sequence->data;
    return SequencePtr(d2i_ASN1_SEQUENCE_ANY(nullptr, &p, value->value.sequence->length));
}

const EVP_MD* acceptedDigest(const ASN1_OBJECT* algorithm) {
    switch (OBJ_obj2nid(algorithm)) {
    case NID_sha256:
        return EVP_sha256();
    case NID_sha384:
        return EVP_sha384();
    case NID_sha512:
        return EVP_sha512();
    default:
        return nullptr; // SHA-1 and MD5 are no longer proof of anything
    }
}

// What the signer vouched for: the digest algorithm and the file digest it signed, read from the
// SpcIndirectDataContent { SpcAttributeTypeAndOptionalValue, DigestInfo }.
struct SignedDigest {
    const EVP_MD* md = nullptr;
    QByteArray digest;
};

std::optional<SignedDigest> signedDigestOf(const ASN1_TYPE* content) {
    const SequencePtr indirect = sequenceOf(content);
    if (!indirect || sk_ASN1_TYPE_num(indirect.get()) != 2)
        return std::nullopt;
    const SequencePtr attribute = sequenceOf(sk_ASN1_TYPE_value(indirect.get(), 0));
    if (!attribute || sk_ASN1_TYPE_num(attribute.get()) < 1)
        return std::nullopt;
    const ASN1_TYPE* kind = sk_ASN1_TYPE_value(attribute.get(), 0);
    if (kind->type != V_ASN1_OBJECT || objectText(kind->value.object) != peImageDataOid)
        return std::nullopt;
    const SequencePtr digestInfo = sequenceOf(sk_ASN1_TYPE_value(indirect.get(), 1));
    if (!digestInfo || sk_ASN1_TYPE_num(digestInfo.get()) != 2)
        return std::nullopt;
    const ASN1_TYPE* algorithmValue = sk_ASN1_TYPE_value(digestInfo.get(), 0);
    const ASN1_TYPE* digestValue = sk_ASN1_TYPE_value(digestInfo.get(), 1);
    if (algorithmValue->type != V_ASN1_SEQUENCE || digestValue->type != V_ASN1_OCTET_STRING)
        return std::nullopt;
    const unsigned char* p = algorithmValue->value.sequence->data;
    const AlgorithmPtr algorithm(
        d2i_X509_ALGOR(nullptr, &p, algorithmValue->value.sequence->length));
    if (!algorithm)
        return std::nullopt;
    const ASN1_OBJECT* algorithmId = nullptr;
    X509_ALGOR_get0(&algorithmId, nullptr, nullptr, algorithm.get());
    SignedDigest signedDigest;
    signedDigest.md = acceptedDigest(algorithmId);
    const ASN1_OCTET_STRING* digest = digestValue->value.octet_string;
    signedDigest.digest = QByteArray(reinterpret_cast<const char*>(digest->data), digest->length);
    if (!signedDigest.md || signedDigest.digest.size() != EVP_MD_get_size(signedDigest.md))
        return std::nullopt;
    return signedDigest;
}

// The bytes the signature covers: the content of the SpcIndirectDataContent sequence, without
// its own tag and length.
QByteArray signedContentOf(const ASN1_TYPE* content) {
    const unsigned char* start = content->value.sequence->data;
    const unsigned char* p = start;
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    const long total = content->value.sequence->length;
    if (ASN1_get_object(&p, &length, &tag, &tagClass, total) & 0x80)
        return {};
    const long header = long(p - start);
    if (tag != V_ASN1_SEQUENCE || header + length != total)
        return {};
    return QByteArray(reinterpret_cast<const char*>(p), length);
}

QByteArray publicKeyPin(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    if (length <= 0)
        return {};
    std::array<unsigned char, 32> pin{};
    const bool hashed = EVP_Digest(der, static_cast<size_t>(length), pin.data(), nullptr,
                                   EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    return hashed ? QByteArray(reinterpret_cast<const char*>(pin.data()), pin.size())
                  : QByteArray();
}

} // namespace

bool signedByPinnedKey(ByteSource& file, const QList<QByteArray>& pinnedKeys) {
    const qint64 fileSize = file.size();
    const auto layout = fileSize > 0 ? layoutOf(file, fileSize) : std::nullopt;
    if (!layout)
        return false;
    const QByteArray blob = signatureBlob(file, *layout);
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData());
    const Pkcs7Ptr p7(blob.isEmpty() ? nullptr : d2i_PKCS7(nullptr, &p, blob.size()));
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign || !p7->d.sign->contents)
        return false;
    const PKCS7* inner = p7->d.sign->contents;
    if (objectText(inner->type) != indirectDataOid || !inner->d.other ||
        inner->d.other->type != V_ASN1_SEQUENCE)
        return false;
    const auto vouched = signedDigestOf(inner->d.other);
    if (!vouched || fileDigest(file, *layout, vouched->md) != vouched->digest)
        return false;

    // Exactly one signer, whose key is pinned and whose signature over the content holds.
    if (sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(p7.get())) != 1)
        return false;
    const SignersPtr signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
    if (!signers || sk_X509_num(signers.get()) != 1 ||
        !pinnedKeys.contains(publicKeyPin(sk_X509_value(signers.get(), 0))))
        return false;
    const QByteArray content = signedContentOf(inner->d.other);
    const BioPtr contentBio(
        content.isEmpty() ? nullptr
                          : BIO_new_mem_buf(content.constData(), static_cast<int>(content.size())));
    const StorePtr store(X509_STORE_new());
    return contentBio && store &&
           PKCS7_verify(p7.get(), nullptr, store.get(), contentBio.get(), nullptr,
                        PKCS7_NOVERIFY | PKCS7_BINARY) == 1;
}

} // namespace hc
