#pragma once

#include "core/result.h"
#include "shell/updater/byte_source.h"
#include "shell/updater/guarded_file.h"
#include "shell/updater/version_resource.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace hc {

// The product name every installer of the workstation carries in its version resource.
inline constexpr QStringView installerProductName = u"禾川云方";
// The version of this workstation, which a published version must exceed.
QString currentShellVersion();

// Exists, at least 1 MiB, begins with "MZ". Fails with the text the doctor sees.
Status quickInstallerCheck(const QString& path);

// The published version name cleaned up, when it parses and ranks above `current`.
Result<QString> acceptableVersion(const QString& expectedVersion, const QString& current);

// The first translation whose ProductName and then ProductVersion match passes.
bool productMatches(const VersionResource& resource, QStringView productName,
                    const QString& version);

// Version resource and NSIS integrity, read through one open handle.
Status verifyInstallerContent(ByteSource& file, const QString& cleanVersion);

// The installer is signed by one of the publisher's pinned keys.
Status verifyInstallerSignature(ByteSource& file, const QList<QByteArray>& pinnedKeys);

// Every check of an installer file before it may run: the quick check, the version rule, then
// version resource, integrity and the publisher's signature through `guard`, which stays open on
// success so that the file cannot change before it starts.
Status verifyInstallerFile(const QString& path, const QString& expectedVersion, GuardedFile& guard);

} // namespace hc
