#pragma once

#include <QString>

namespace hc {

#ifdef Q_OS_WIN
// The system's own verdict on the Authenticode signature of the file open as `fileHandle`.
bool systemTrustsSignature(void* fileHandle, const QString& path);
#endif

} // namespace hc
