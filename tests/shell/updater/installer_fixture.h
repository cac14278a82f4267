#pragma once

// Builds installers for tests, fuzzing and benchmarks: a small PE image with a version resource,
// followed by an NSIS header block, data and its CRC-32; signed with a test key when asked.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <utility>

namespace hc::fixture {

struct StringTable {
    QString name; // "{language}{codePage}" in hexadecimal, as the table is keyed
    QList<std::pair<QString, QString>> strings;
};

struct InstallerShape {
    QList<std::pair<quint16, quint16>> translations{{0x0804, 0x04b0}};
    QList<StringTable> tables{{QStringLiteral("080404b0"),
                               {{QStringLiteral("ProductName"), QStringLiteral("禾川云方")},
                                {QStringLiteral("ProductVersion"), QStringLiteral("8.1.24")}}}};
    bool withTranslationList = true;
    bool pe32Plus = false;
    qint64 size = 1536 * 1024;    // whole file
    qint64 headerOffset = 0x2000; // of the NSIS header block; a multiple of 512
    quint32 flags = 0;
    bool withNsisHeader = true;
};

inline void put16(QByteArray& bytes, qint64 at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}
inline void put32(QByteArray& bytes, qint64 at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}
inline void padTo4(QByteArray& bytes) {
    while (bytes.size() % 4)
        bytes.append('\0');
}
inline QByteArray utf16z(const QString& text) {
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.append("\0\0", 2);
}

// One VS_VERSIONINFO node: length, value length, type, key, value, children.
inline QByteArray versionNode(const QString& key, const QByteArray& value, quint16 valueLength,
                              bool text, const QList<QByteArray>& children = {}) {
    QByteArray node(6, '\0');
    node += utf16z(key);
    padTo4(node);
    node += value;
    for (const QByteArray& child : children) {
        padTo4(node);
        node += child;
    }
    put16(node, 0, static_cast<quint16>(node.size()));
    put16(node, 2, valueLength);
    put16(node, 4, text ? 1 : 0);
    return node;
}

inline QByteArray versionBlock(const InstallerShape& shape) {
    QList<QByteArray> tables;
    for (const StringTable& table : shape.tables) {
        QList<QByteArray> strings;
        for (const auto& [name, value] : table.strings) {
            const QByteArray bytes = utf16z(value);
            strings.append(versionNode(name, bytes, static_cast<quint16>(bytes.size() / 2), true));
        }
        tables.append(versionNode(table.name, {}, 0, true, strings));
    }
    QList<QByteArray> children{versionNode(QStringLiteral("StringFileInfo"), {}, 0, true, tables)};
    if (shape.withTranslationList) {
        QByteArray pairs;
        for (const auto& [language, codePage] : shape.translations) {
            QByteArray pair(4, '\0');
            put16(pair, 0, language);
            put16(pair, 2, codePage);
            pairs += pair;
        }
        const QByteArray var = versionNode(QStringLiteral("Translation"), pairs,
                                           static_cast<quint16>(pairs.size()), false);
        children.append(versionNode(QStringLiteral("VarFileInfo"), {}, 0, true, {var}));
    }
    QByteArray fixed(52, '\0');
    put32(fixed, 0, 0xFEEF04BD);
    return versionNode(QStringLiteral("VS_VERSION_INFO"), fixed, 52, false, children);
}

// A PE image whose only section holds the resource directory with the version block.
inline QByteArray peImage(const InstallerShape& shape) {
    constexpr qint64 peAt = 0x80;
    constexpr quint32 sectionRva = 0x1000;
    constexpr qint64 sectionAt = 0x200;
    const quint16 optionalSize = shape.pe32Plus ? 240 : 224;
    const qint64 directories = shape.pe32Plus ? 112 : 96;

    QByteArray rsrc(0x58, '\0');
    put16(rsrc, 0x0e, 1); // root: one id entry, RT_VERSION
    put32(rsrc, 0x10, 16);
    put32(rsrc, 0x14, 0x80000000u | 0x18);
    put16(rsrc, 0x18 + 0x0e, 1); // names: VS_VERSION_INFO
    put32(rsrc, 0x18 + 0x10, 1);
    put32(rsrc, 0x18 + 0x14, 0x80000000u | 0x30);
    put16(rsrc, 0x30 + 0x0e, 1); // languages
    put32(rsrc, 0x30 + 0x10, 0x0804);
    put32(rsrc, 0x30 + 0x14, 0x48);
    const QByteArray block = versionBlock(shape);
    put32(rsrc, 0x48, sectionRva + 0x58); // data entry
    put32(rsrc, 0x4c, static_cast<quint32>(block.size()));
    rsrc += block;
    const qint64 rsrcSize = rsrc.size();
    while (rsrc.size() % 512)
        rsrc.append('\0');

    QByteArray image(sectionAt, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3c, peAt);
    image.replace(peAt, 4, QByteArray("PE\0\0", 4));
    put16(image, peAt + 4, shape.pe32Plus ? 0x8664 : 0x14c);
    put16(image, peAt + 6, 1);
    put16(image, peAt + 20, optionalSize);
    const qint64 optional = peAt + 24;
    put16(image, optional, shape.pe32Plus ? 0x20b : 0x10b);
    put32(image, optional + directories - 4, 16);
    put32(image, optional + directories + 16, sectionRva);
    put32(image, optional + directories + 20, static_cast<quint32>(rsrcSize));
    const qint64 section = optional + optionalSize;
    image.replace(section, 6, QByteArray(".rsrc\0", 6));
    put32(image, section + 8, static_cast<quint32>(rsrcSize));
    put32(image, section + 12, sectionRva);
    put32(image, section + 16, static_cast<quint32>(rsrc.size()));
    put32(image, section + 20, sectionAt);
    return image + rsrc;
}

// The whole installer: PE image, NSIS header block at `headerOffset`, data, CRC-32.
inline QByteArray installer(const InstallerShape& shape = {}) {
    QByteArray file = peImage(shape);
    if (!shape.withNsisHeader) {
        file.resize(shape.size, '\x5a');
        return file;
    }
    file.resize(shape.headerOffset, '\0');
    const qint64 length = shape.size - shape.headerOffset; // header block, data and CRC
    QByteArray header(512, '\0');
    put32(header, 0, shape.flags);
    header.replace(4, 16, QByteArray("\xEF\xBE\xAD\xDENullsoftInst", 16));
    put32(header, 20, 512);
    put32(header, 24, static_cast<quint32>(length));
    file += header;
    QByteArray data(length - 512 - 4, Qt::Uninitialized);
    quint32 seed = 2463534242u;
    for (char& c : data) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed);
    }
    file += data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.constData() + 512),
                            static_cast<uInt>(file.size() - 512));
    QByteArray stored(4, '\0');
    put32(stored, 0, static_cast<quint32>(crc));
    return file + stored;
}

// `file` with an Authenticode signature made by osslsigncode with the key pair `keyBase`.key and
// `keyBase`.crt; empty when signing failed.
inline QByteArray signedWith(const QByteArray& file, const QString& keyBase) {
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.exe")));
    if (!dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(file) != file.size())
        return {};
    in.close();
    const QString out = dir.filePath(QStringLiteral("out.exe"));
    QProcess signer;
    signer.start(QStringLiteral("osslsigncode"),
                 {QStringLiteral("sign"), QStringLiteral("-certs"), keyBase + u".crt",
                  QStringLiteral("-key"), keyBase + u".key", QStringLiteral("-h"),
                  QStringLiteral("sha256"), QStringLiteral("-in"), in.fileName(),
                  QStringLiteral("-out"), out});
    if (!signer.waitForFinished(60000) || signer.exitStatus() != QProcess::NormalExit ||
        signer.exitCode() != 0)
        return {};
    QFile signedFile(out);
    return signedFile.open(QIODevice::ReadOnly) ? signedFile.readAll() : QByteArray();
}

// Where a PE32 installer's certificate-table directory entry lies.
inline qint64 certificateEntryAt(const QByteArray& file) {
    return qFromLittleEndian<quint32>(file.constData() + 0x3c) + 24 + 96 + 4 * 8;
}

// `file` carrying the signature of `signedFile` (made from another file of the same length).
inline QByteArray withSignatureOf(QByteArray file, const QByteArray& signedFile) {
    const qint64 entry = certificateEntryAt(file);
    const qint64 tableAt = qFromLittleEndian<quint32>(signedFile.constData() + entry);
    file.replace(entry, 8, signedFile.mid(entry, 8));
    file.truncate(tableAt);
    return file + signedFile.mid(tableAt);
}

} // namespace hc::fixture
