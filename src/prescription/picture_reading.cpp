#include "prescription/picture_reading.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace hc {

PictureRead readPictureFile(const QString& path) {
    const QString unreadable = QStringLiteral("无法读取图片数据");
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0)
        return {{}, unreadable};
    if (info.size() > maxPictureBytes)
        return {{}, QStringLiteral("图片不能超过 10MB，请重新选择")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, unreadable};
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {{}, unreadable};
    // The content decides, not the name; a format without its image plugin cannot be read here.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    static const QList<QByteArray> accepted{"jpeg", "jpg", "png", "webp", "bmp"};
    if (!accepted.contains(format))
        return {{}, QStringLiteral("仅支持 JPG、PNG、WEBP、BMP 格式的图片")};
    return {QString::fromLatin1(bytes.toBase64()), {}};
}

} // namespace hc
