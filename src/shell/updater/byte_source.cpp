#include "shell/updater/byte_source.h"

#include <cstring>

namespace hc {

bool ByteSource::readExact(qint64 offset, char* buffer, qint64 length) {
    while (length > 0) {
        const qint64 got = readAt(offset, buffer, length);
        if (got <= 0)
            return false;
        offset += got;
        buffer += got;
        length -= got;
    }
    return true;
}

qint64 MemoryByteSource::readAt(qint64 offset, char* buffer, qint64 length) {
    if (offset < 0 || length < 0)
        return -1;
    if (offset >= m_size)
        return 0;
    const qint64 count = std::min(length, m_size - offset);
    std::memcpy(buffer, m_data + offset, static_cast<size_t>(count));
    return count;
}

} // namespace hc
