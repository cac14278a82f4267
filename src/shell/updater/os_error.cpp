#include "shell/updater/os_error.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace hc {

QString osErrorText(const std::error_code& error) {
    QString description = QString::fromLocal8Bit(error.message()).trimmed();
    return description + u" (os error " + QString::number(error.value()) + u')';
}

QString lastOsErrorText() {
#ifdef Q_OS_WIN
    return osErrorText(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
#else
    return osErrorText(std::error_code(errno, std::generic_category()));
#endif
}

} // namespace hc
