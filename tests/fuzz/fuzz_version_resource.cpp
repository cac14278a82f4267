// libFuzzer target: any bytes as an installer's PE image. The reader must answer or refuse,
// never crash, hang or read outside the input.

#include "shell/updater/installer_checks.h"
#include "shell/updater/version_resource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hc::MemoryByteSource source(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    const auto resource = hc::VersionResource::read(source);
    if (!resource)
        return 0;
    for (const auto& translation : resource->translations()) {
        const QString table = translation.tableName();
        (void)resource->stringValue(table, QStringLiteral("ProductName"));
        (void)resource->stringValue(table, QStringLiteral("ProductVersion"));
    }
    (void)hc::productMatches(*resource, hc::installerProductName, QStringLiteral("8.1.24"));
    return 0;
}
