#include "prescription/picture_reading.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace hc {

PictureRead readPictureFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0)
        return {{}, QStringLiteral("图片读取失败，请重新选择")};
    if (info.size() > maxPictureBytes)
        return {{}, QStringLiteral("图片不能超过 10MB，请重新选择")};
    const QByteArray format = QImageReader::imageFormat(path);
    static const QList<QByteArray> accepted{"jpeg", "jpg", "png", "webp", "bmp"};
    if (!accepted.contains(format))
        return {{}, QStringLiteral("仅支持 JPG、PNG、WEBP、BMP 格式的图片")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("图片读取失败，请重新选择")};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {{}, QStringLiteral("图片读取失败，请重新选择")};
    return {QString::fromLatin1(bytes.toBase64()), {}};
}

} // namespace hc
