#include "shell/updater/guarded_file.h"

#include "shell/updater/os_error.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hc {

GuardedFile::~GuardedFile() {
    close();
}

#ifdef Q_OS_WIN

QString GuardedFile::open(const QString& path) {
    close();
    HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastOsErrorText();
    m_handle = handle;
    return {};
}

bool GuardedFile::isOpen() const {
    return m_handle != nullptr;
}

void GuardedFile::close() {
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

qint64 GuardedFile::readAt(qint64 offset, char* buffer, qint64 length) {
    if (!m_handle || offset < 0 || length < 0)
        return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(std::min<qint64>(length, 1 << 30));
    if (!ReadFile(static_cast<HANDLE>(m_handle), buffer, ask, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

qint64 GuardedFile::size() {
    LARGE_INTEGER length{};
    if (!m_handle || !GetFileSizeEx(static_cast<HANDLE>(m_handle), &length))
        return -1;
    return length.QuadPart;
}

#else

QString GuardedFile::open(const QString& path) {
    close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return lastOsErrorText();
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const QString cause = lastOsErrorText();
        ::close(fd);
        return cause;
    }
    m_fd = fd;
    return {};
}

bool GuardedFile::isOpen() const {
    return m_fd >= 0;
}

void GuardedFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint64 GuardedFile::readAt(qint64 offset, char* buffer, qint64 length) {
    if (m_fd < 0 || offset < 0 || length < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, static_cast<size_t>(length), offset);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

qint64 GuardedFile::size() {
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
        return -1;
    return status.st_size;
}

#endif

} // namespace hc
