#include "shell/updater/nsis_check.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstring>

namespace hc {

namespace {

constexpr qint64 blockSize = 512;
constexpr qint64 readSize = 32768;
constexpr quint32 allowedFlags = 0x2 | 0x8; // silent, force CRC; uninstaller and no-CRC refused
constexpr char signature[] = "\xEF\xBE\xAD\xDENullsoftInst";
constexpr qint64 signatureSize = sizeof(signature) - 1;

quint32 crcOf(quint32 crc, const char* data, qint64 length) {
    return static_cast<quint32>(
        crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

} // namespace

bool nsisIntegrityHolds(ByteSource& file) {
    std::array<char, blockSize> block{};
    quint32 crc = 0;
    qint64 offset = blockSize;
    for (;;) {
        if (!file.readExact(offset, block.data(), blockSize))
            return false;
        offset += blockSize;
        if (std::memcmp(block.data() + 4, signature, signatureSize) == 0)
            break;
        crc = crcOf(crc, block.data(), blockSize);
    }
    const quint32 flags = qFromLittleEndian<quint32>(block.data());
    const qint64 length = qFromLittleEndian<quint32>(block.data() + 24);
    if ((flags & ~allowedFlags) != 0 || length < blockSize + 4)
        return false;
    crc = crcOf(crc, block.data(), blockSize);

    std::array<char, readSize> buffer{};
    for (qint64 left = length - blockSize - 4; left > 0;) {
        const qint64 step = std::min(left, readSize);
        if (!file.readExact(offset, buffer.data(), step))
            return false;
        crc = crcOf(crc, buffer.data(), step);
        offset += step;
        left -= step;
    }
    std::array<char, 4> stored{};
    return file.readExact(offset, stored.data(), stored.size()) &&
           qFromLittleEndian<quint32>(stored.data()) == crc;
}

} // namespace hc
