#pragma once

#include "shell/updater/byte_source.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// The version information of a Windows program, read from its file on any platform: PE headers →
// resource directory → RT_VERSION → VS_VERSIONINFO, with the lookups the system's file-version
// functions offer.
class VersionResource {
public:
    struct Translation {
        quint16 language = 0;
        quint16 codePage = 0;
        // "{language}{codePage}" as eight lower-case hexadecimal digits, the string table's name.
        QString tableName() const;
    };

    // Nothing when the file is no PE image or carries no version information.
    static std::optional<VersionResource> read(ByteSource& file);
    // From the VS_VERSIONINFO block itself.
    static std::optional<VersionResource> fromBlock(QByteArray block);

    // "\VarFileInfo\Translation"; empty when the list is missing.
    QList<Translation> translations() const;
    // "\StringFileInfo\{table}\{name}" as stored, terminating zeros included; nothing when absent.
    std::optional<QString> stringValue(const QString& table, const QString& name) const;

private:
    explicit VersionResource(QByteArray block) : m_block(std::move(block)) {}

    QByteArray m_block;
};

} // namespace hc
