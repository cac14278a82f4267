#pragma once

#include <QString>

#include <system_error>

namespace hc {

// "{the system's description} (os error {code})", the cause text of a failed file operation.
QString osErrorText(const std::error_code& error);
// The same for the calling thread's last error (errno, or GetLastError on Windows).
QString lastOsErrorText();

} // namespace hc
