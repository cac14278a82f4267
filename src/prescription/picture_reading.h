#pragma once

#include <QString>

namespace hc {

// A picture chosen for recognition, read for sending: Base64 of the file, or why it cannot go.
struct PictureRead {
    QString base64;
    QString problem; // empty when the picture can be sent

    bool ok() const { return problem.isEmpty(); }
};

constexpr qint64 maxPictureBytes = 10 * 1024 * 1024;

// Checks the file by its content (JPG, PNG, WEBP or BMP), its size and that it can be read.
PictureRead readPictureFile(const QString& path);

} // namespace hc
