#include "shell/updater/version_resource.h"

#include <QtEndian>

#include <array>

namespace hc {

namespace {

constexpr quint32 resourceTypeVersion = 16;
constexpr quint32 versionInfoId = 1;
constexpr quint32 subdirectoryBit = 0x80000000u;
constexpr int maxSections = 96;              // what the system loader accepts
constexpr qint64 maxVersionBlock = 0x10000;  // wLength is 16 bits wide
constexpr qint64 maxDirectoryEntries = 4096; // far beyond any real resource table

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

struct Section {
    quint32 virtualAddress = 0;
    quint32 virtualSize = 0;
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

class PeImage {
public:
    explicit PeImage(ByteSource& file) : m_file(file) {}

    // Reads the headers; false when the file is no PE image with a resource directory.
    bool load() {
        std::array<char, 64> dos{};
        if (!m_file.readExact(0, dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z')
            return false;
        const qint64 pe = u32(dos.data() + 0x3c);
        std::array<char, 24> head{};
        if (!m_file.readExact(pe, head.data(), head.size()) || u32(head.data()) != 0x00004550u)
            return false;
        const int sectionCount = u16(head.data() + 6);
        const qint64 optionalSize = u16(head.data() + 20);
        if (sectionCount > maxSections)
            return false;
        const qint64 optional = pe + 24;
        std::array<char, 2> magic{};
        if (!m_file.readExact(optional, magic.data(), magic.size()))
            return false;
        qint64 countAt = 0;
        switch (u16(magic.data())) {
        case 0x10b:
            countAt = 92;
            break; // PE32
        case 0x20b:
            countAt = 108;
            break; // PE32+
        default:
            return false;
        }
        const qint64 resourceEntry = countAt + 4 + 2 * 8;
        if (resourceEntry + 8 > optionalSize)
            return false;
        std::array<char, 4> count{};
        std::array<char, 8> entry{};
        if (!m_file.readExact(optional + countAt, count.data(), count.size()) ||
            u32(count.data()) < 3 ||
            !m_file.readExact(optional + resourceEntry, entry.data(), entry.size()))
            return false;
        m_resourceRva = u32(entry.data());
        if (m_resourceRva == 0)
            return false;
        QByteArray table(sectionCount * 40, Qt::Uninitialized);
        if (!m_file.readExact(optional + optionalSize, table.data(), table.size()))
            return false;
        for (int i = 0; i < sectionCount; ++i) {
            const char* s = table.constData() + i * 40;
            m_sections.append({u32(s + 12), u32(s + 8), u32(s + 16), u32(s + 20)});
        }
        return true;
    }

    // Reads `length` bytes at a relative virtual address that lies in one section's file data.
    std::optional<QByteArray> readRva(quint64 rva, qint64 length) {
        for (const Section& s : m_sections) {
            const quint64 start = s.virtualAddress;
            const quint64 span = std::max(s.virtualSize, s.rawSize);
            if (rva < start || rva >= start + span)
                continue;
            const quint64 inside = rva - start;
            if (inside + static_cast<quint64>(length) > s.rawSize)
                return std::nullopt;
            QByteArray bytes(length, Qt::Uninitialized);
            if (!m_file.readExact(static_cast<qint64>(s.rawOffset + inside), bytes.data(), length))
                return std::nullopt;
            return bytes;
        }
        return std::nullopt;
    }

    // The version block: type RT_VERSION, name VS_VERSION_INFO (else the first), first language.
    std::optional<QByteArray> versionBlock() {
        const auto types = directoryEntry(0, resourceTypeVersion, false);
        if (!types || !(*types & subdirectoryBit))
            return std::nullopt;
        const auto names = directoryEntry(*types & ~subdirectoryBit, versionInfoId, true);
        if (!names || !(*names & subdirectoryBit))
            return std::nullopt;
        const auto languages = directoryEntry(*names & ~subdirectoryBit, std::nullopt, true);
        if (!languages || (*languages & subdirectoryBit))
            return std::nullopt;
        const auto data = readRva(quint64(m_resourceRva) + *languages, 16);
        if (!data)
            return std::nullopt;
        const qint64 size = std::min<qint64>(u32(data->constData() + 4), maxVersionBlock);
        return readRva(u32(data->constData()), size);
    }

private:
    // The data word of the directory entry with the given id; with `orFirst` the first entry when
    // no entry has that id (or when no id is asked for).
    std::optional<quint32> directoryEntry(quint32 directory, std::optional<quint32> id,
                                          bool orFirst) {
        const auto head = readRva(quint64(m_resourceRva) + directory, 16);
        if (!head)
            return std::nullopt;
        const qint64 count = qint64(u16(head->constData() + 12)) + u16(head->constData() + 14);
        if (count == 0 || count > maxDirectoryEntries)
            return std::nullopt;
        const auto entries = readRva(quint64(m_resourceRva) + directory + 16, count * 8);
        if (!entries)
            return std::nullopt;
        for (qint64 i = 0; id && i < count; ++i) {
            const char* e = entries->constData() + i * 8;
            if (u32(e) == *id)
                return u32(e + 4);
        }
        if (!orFirst)
            return std::nullopt;
        return u32(entries->constData() + 4);
    }

    ByteSource& m_file;
    quint32 m_resourceRva = 0;
    QList<Section> m_sections;
};

qint64 align4(qint64 offset) {
    return (offset + 3) & ~qint64(3);
}

// One node of the VS_VERSIONINFO tree: length, value length, type, key, value, children.
struct Node {
    qint64 start = 0;
    qint64 end = 0;
    QString key;
    qint64 valueStart = 0;
    qint64 valueBytes = 0;
    qint64 childrenStart = 0;
};

std::optional<Node> nodeAt(const QByteArray& block, qint64 start, qint64 limit) {
    if (start + 6 > limit)
        return std::nullopt;
    const char* data = block.constData();
    const qint64 length = u16(data + start);
    const qint64 valueLength = u16(data + start + 2);
    const bool text = u16(data + start + 4) == 1;
    if (length < 6 || start + length > limit)
        return std::nullopt;
    Node node;
    node.start = start;
    node.end = start + length;
    qint64 p = start + 6;
    while (p + 2 <= node.end && u16(data + p) != 0) {
        node.key.append(QChar(u16(data + p)));
        p += 2;
    }
    if (p + 2 > node.end)
        return std::nullopt; // key without its terminating zero
    node.valueStart = std::min(align4(p + 2), node.end);
    node.valueBytes = std::min(text ? valueLength * 2 : valueLength, node.end - node.valueStart);
    node.childrenStart = std::min(align4(node.valueStart + node.valueBytes), node.end);
    return node;
}

std::optional<Node> childNamed(const QByteArray& block, const Node& parent, const QString& key) {
    qint64 at = parent.childrenStart;
    while (const auto child = nodeAt(block, at, parent.end)) {
        if (child->key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        at = align4(child->end);
    }
    return std::nullopt;
}

std::optional<Node> findPath(const QByteArray& block, const QStringList& path) {
    auto node = nodeAt(block, 0, block.size());
    for (const QString& key : path) {
        if (!node)
            return std::nullopt;
        node = childNamed(block, *node, key);
    }
    return node;
}

} // namespace

QString VersionResource::Translation::tableName() const {
    return QStringLiteral("%1%2")
        .arg(language, 4, 16, QLatin1Char('0'))
        .arg(codePage, 4, 16, QLatin1Char('0'));
}

std::optional<VersionResource> VersionResource::read(ByteSource& file) {
    PeImage image(file);
    if (!image.load())
        return std::nullopt;
    auto block = image.versionBlock();
    if (!block)
        return std::nullopt;
    return fromBlock(std::move(*block));
}

std::optional<VersionResource> VersionResource::fromBlock(QByteArray block) {
    if (!nodeAt(block, 0, block.size()))
        return std::nullopt;
    return VersionResource(std::move(block));
}

QList<VersionResource::Translation> VersionResource::translations() const {
    QList<Translation> list;
    const auto node =
        findPath(m_block, {QStringLiteral("VarFileInfo"), QStringLiteral("Translation")});
    if (!node)
        return list;
    for (qint64 at = node->valueStart; at + 4 <= node->valueStart + node->valueBytes; at += 4)
        list.append({u16(m_block.constData() + at), u16(m_block.constData() + at + 2)});
    return list;
}

std::optional<QString> VersionResource::stringValue(const QString& table,
                                                    const QString& name) const {
    const auto node = findPath(m_block, {QStringLiteral("StringFileInfo"), table, name});
    if (!node)
        return std::nullopt;
    QString value;
    for (qint64 at = node->valueStart; at + 2 <= node->valueStart + node->valueBytes; at += 2)
        value.append(QChar(u16(m_block.constData() + at)));
    return value;
}

} // namespace hc
