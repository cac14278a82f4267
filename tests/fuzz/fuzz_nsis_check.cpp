// libFuzzer target: any bytes through the NSIS integrity check and the whole content check.

#include "shell/updater/installer_checks.h"
#include "shell/updater/nsis_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hc::MemoryByteSource source(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    (void)hc::nsisIntegrityHolds(source);
    (void)hc::verifyInstallerContent(source, QStringLiteral("8.1.24"));
    return 0;
}
