#pragma once

#include "shell/updater/byte_source.h"

#include <QString>

namespace hc {

// An installer opened so that, while the handle stays open, other processes may read it but not
// change or delete it: on Windows through the sharing mode; elsewhere by a shared lock, which is
// the closest the system offers.
class GuardedFile final : public ByteSource {
public:
    GuardedFile() = default;
    ~GuardedFile() override;
    GuardedFile(const GuardedFile&) = delete;
    GuardedFile& operator=(const GuardedFile&) = delete;

    // Empty on success, else the cause of the failure.
    QString open(const QString& path);
    bool isOpen() const;
    void close();
    qint64 readAt(qint64 offset, char* buffer, qint64 length) override;
    qint64 size() override;
#ifdef Q_OS_WIN
    // The open handle, for asking the system about the very file that was checked.
    void* handle() const {
        return m_handle;
    }
#endif

private:
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace hc
