#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace hc {

// Random-access reading of an installer, from a file handle or from memory, so the checks run the
// same on a guarded file, in tests and under the fuzzer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `length` bytes at `offset` into `buffer`: the count read (0 at the end), or -1
    // when reading failed.
    virtual qint64 readAt(qint64 offset, char* buffer, qint64 length) = 0;
    // The length of the whole file, or -1 when it cannot be told.
    virtual qint64 size() = 0;

    // Fills `buffer` completely; false at an end of file or a read failure.
    bool readExact(qint64 offset, char* buffer, qint64 length);
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const char* data, qint64 size) : m_data(data), m_size(size) {}
    explicit MemoryByteSource(const QByteArray& bytes)
        : MemoryByteSource(bytes.data(), bytes.size()) {}
    qint64 readAt(qint64 offset, char* buffer, qint64 length) override;
    qint64 size() override { return m_size; }

private:
    const char* m_data;
    qint64 m_size;
};

} // namespace hc
